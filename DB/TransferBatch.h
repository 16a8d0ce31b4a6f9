#pragma once
// Several transactions saved as one: the several-expenses grid writes its
// rows through here, all or nothing.

#include "DB/TransferDao.h"

#include <optional>
#include <vector>

namespace TransferDao {

// The last fetched phone entry of a co-user, stored with the rows fetched.
struct FetchedIndex {
    int userKey = -1;
    int lastIndex = -1;
};

// Inserts the records in order, each as InsertTransfer does (postings, fee
// row, auto-completion, status refresh), in one transaction; with index it
// also raises the co-user's last fetched index to index->lastIndex in the
// same transaction (an index that is not larger than the stored one is
// left as it is, so it never goes down).
//
// True when everything was written; every record then holds its new key.
// False when anything failed: nothing is written, the records are as they
// were given, and failedRow (when given) is the position of the record that
// could not be written, or -1 when the failure was not one record's (the
// transaction itself, or the index). The data layer has reported the
// failing statement; its box shows after the rollback.
bool InsertTransfers(std::vector<_tagTransfer>& rows, int* failedRow,
                     const std::optional<FetchedIndex>& index = std::nullopt);

} // namespace TransferDao
