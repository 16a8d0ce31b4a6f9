/*
 * Saves several records and an optional fetched index as one unit. InsertTransfer runs on a copy
 * of the rows inside an outer transaction, the index follows, and the caller's rows are replaced
 * after the commit.
 */
#include "DB/TransferBatch.h"

#include "DB/SMDao.h"
#include "DB/UsersDao.h"

using namespace Qt::Literals::StringLiterals;

namespace TransferDao {

bool InsertTransfers(std::vector<_tagTransfer>& rows, int* failedRow, const std::optional<FetchedIndex>& index)
{
    if (failedRow)
        *failedRow = -1;
    // InsertTransfer writes key, fee and card back into its record. Working on a copy keeps the
    // caller's rows unchanged when a later row or the commit fails.
    std::vector<_tagTransfer> written = rows;
    try {
        DbTransaction tx;
        for (size_t i = 0; i < written.size(); ++i) {
            if (!InsertTransfer(written[i])) {
                if (failedRow)
                    *failedRow = int(i);
                return false; // tx rolls everything back
            }
        }
        if (index && index->userKey >= 0) {
            _tagUser user;
            const bool known = UsersDao::GetUser(index->userKey, user);
            if (!known || user.lastIndex < index->lastIndex) {
                if (!UsersDao::SetLastIndex(index->userKey, index->lastIndex))
                    return false;
            }
        }
        tx.commit();
    } catch (const SqlException& e) {
        ReportDbWriteError(u".\\DB\\TransferBatch"_s, __LINE__, "TransferDao::InsertTransfers",
                           u"COMMIT"_s, e);
        return false;
    }
    rows = std::move(written);
    return true;
}

} // namespace TransferDao
