/*
 * Fills the grid's category record with a single item query, passing null for the one value the
 * grid doesn't take.
 */
#include "screens/entry/CategoryLookup.h"

#include "DB/ItemDao.h"

namespace sorami::screens {

bool LookupEditListCategory(int key, EditListCategory& c)
{
    return ItemDao::GetItem(key, &c.highKey, &c.highName, &c.name, &c.accountKey, &c.property, nullptr,
                            &c.accountName, &c.accountKindName, &c.accountBalance);
}

} // namespace sorami::screens
