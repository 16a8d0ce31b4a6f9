// The several-expenses grid's category lookup on a real ledger: a low
// category with its remembered account; a high category and an unknown
// key find nothing.

#include "screens/entry/CategoryLookup.h"

#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;

// Creates a ledger in a temporary folder, reads its keys back through the DAOs and expects the
// lookup to return the matching names and account. The account use must be recorded before the
// lookup, which otherwise has no remembered account to return.
TEST(CategoryLookup, FindsALowCategoryWithItsRememberedAccount)
{
    // Declared first so it outlives the ledger, which is closed before the folder setting is
    // cleared at the end.
    test::TempFolder data;
    SetDataFolder(data.path());
    {
        test::ScriptedMessageBox quiet; // default categories: yes
        ASSERT_TRUE(GetDB()->CreateUserDb(u"lookup"_s, HashPassword(u"pw"_s), false));
    }
    // Parent key -1 lists the high categories; a high's own key lists the lows under it.
    QList<ItemDao::ItemEntry> highs, lows;
    ASSERT_TRUE(ItemDao::LoadItemList(0, -1, highs));
    ASSERT_FALSE(highs.isEmpty());
    ASSERT_TRUE(ItemDao::LoadItemList(0, highs.first().key, lows));
    ASSERT_FALSE(lows.isEmpty());
    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    ASSERT_FALSE(accounts.isEmpty());
    ASSERT_TRUE(ItemDao::IncrementUse(lows.first().key, accounts.first().key, 2));

    // The 2 passed to IncrementUse must come back as the property, beside its account key.
    EditListCategory c;
    ASSERT_TRUE(screens::LookupEditListCategory(lows.first().key, c));
    EXPECT_EQ(c.highKey, highs.first().key);
    EXPECT_EQ(c.highName, highs.first().name);
    EXPECT_EQ(c.name, lows.first().name);
    EXPECT_EQ(c.accountKey, accounts.first().key);
    EXPECT_EQ(c.property, 2);
    EXPECT_EQ(c.accountName, accounts.first().name);
    EXPECT_EQ(c.accountKindName, accounts.first().kindName);

    // The high's key does exist in the ledger, so existence alone is not enough.
    EditListCategory none;
    EXPECT_FALSE(screens::LookupEditListCategory(highs.first().key, none));
    EXPECT_FALSE(screens::LookupEditListCategory(987654, none));
    GetDB()->Close();
    SetDataFolder(QString());
}
