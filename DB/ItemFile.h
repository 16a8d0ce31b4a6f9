#pragma once
// The category file: a UTF-16LE text (byte-order mark FF FE) that carries the
// categories of a ledger and, in its "[자산]" section, account kinds. The
// export writes it, the import reads it, and the default file SM2_CODE.TXT
// fills a new ledger.
//
// Reading and writing the text are pure functions here; the import into the
// open ledger and the export from it are below them.

#include "DB/LedgerCodes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ItemFile {

// Kinds of categories, as stored in t_item.it_isincome (ItemKind).
inline constexpr int KindExpense = Code(ItemKind::Expense);
inline constexpr int KindIncome = Code(ItemKind::Income);
inline constexpr int KindTransfer = Code(ItemKind::Transfer);

// One meaningful line of a category file, in file order.
struct Entry {
    enum What { High, Low, AccountKind };
    What what = High;
    int itemKind = 0;     // High/Low: 0 expense, 1 income, 2 transfer
    QString name;
    int accountType = 1;  // AccountKind: the kind's type code (0..4)
    // Position: High within its section, Low within its high category,
    // AccountKind within the whole file; each counting from 0.
    int order = 0;
};

// Limits of what a file may hold. Names are kept to the column sizes of the
// ledger; the file and its lines to sizes no real category list comes near.
inline constexpr int kMaxLineLength = 4095;
inline constexpr int kMaxCategoryName = 100;
inline constexpr int kMaxAccountKindName = 50;
inline constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;

// Why a category name cannot be carried by a category file (empty when it
// can): control characters such as a tab or a line break, a blank at either
// end, a first "#" or "[", or more than kMaxCategoryName characters. The
// editor refuses such names as they are typed, and the export refuses to
// write a file its import would refuse or alter.
QString CategoryNameProblem(const QString& name);

// The first line the export writes.
QString HeaderLine();
// Section line of a category kind ("[지출]", "[수입]", "[대체]"); empty for others.
QString SectionLine(int itemKind);

// Parses the bytes of a category file. On success fills entries and returns
// true; otherwise returns false with a message for the user in error and
// leaves entries empty. Nothing is partially accepted.
bool Parse(const QByteArray& bytes, QList<Entry>* entries, QString* error);

// One row of the export query: a low category with its high category.
struct ExportRow {
    int itemKind = 0;
    int highKey = -1;
    QString highName;
    QString lowName;
};

// The bytes of an export file for the rows, in the given order: a section
// line when the kind changes, a high line when the high key changes, a tab
// and the low name for every row. Rows of an unknown kind are left out.
QByteArray Write(const QList<ExportRow>& rows);

} // namespace ItemFile

// ---- Working on the open ledger -------------------------------------------

namespace ItemFile {

enum class ReadResult { Ok, CannotOpen, Refused };
// Reads and parses a category file. CannotOpen: the file cannot be read
// (no message); Refused: error holds the message for the user.
ReadResult ReadFile(const QString& path, QList<Entry>* entries, QString* error);
// What the user is told after a read: the reason a refused file was
// refused (the error ReadFile gave); nothing (empty) for a file that was
// read or could not be opened.
QString ReadResultMessage(ReadResult result, const QString& error);

} // namespace ItemFile

// Reads a category file into the open ledger in one transaction: either every
// line is taken or nothing changes. With replaceAll the existing categories
// are deleted inside the same transaction, so a file that is refused leaves
// them in place. A refused file shows its message; returns false then, and
// false without a message when the file cannot be read at all.
bool Item_Import(const QString& path, bool replaceAll = false);

namespace ItemDao {

// Inserts parsed entries into the open ledger in one transaction (nested in
// the caller's when there is one), after deleting every category when
// replaceAll is set. High and low orders count from 0 within each parent;
// account kinds take orders 0, 1, ... in file order. False, with nothing
// changed, when a statement fails.
bool InsertFileEntries(const QList<ItemFile::Entry>& entries, bool replaceAll);

// Makes the low expense category named "수수료" the fee category (row 2 of
// t_version). False when there is no such category or the write fails.
bool SetDefaultFeeItem();

// Writes every category of the open ledger to a category file at path.
// False, and no file, when the ledger has no category that the file can
// carry; false with "File open error!!" when the file cannot be written.
bool ExportItemsToFile(const QString& path);

// The texts of the export and import commands.
QString ExportIntroText();      // shown before the file is chosen
QString ImportReplaceQuestion(); // Yes: the existing categories are replaced
QString ImportDoneText();

// The import command once its file is chosen: asks whether the existing
// categories are to be replaced (Yes) or kept (No), imports all or nothing,
// and tells the user when it has succeeded.
bool ImportItemsFromFile(const QString& path);

// Where the default category file is found: SM2_CODE.TXT beside the program
// when there is one there, else the copy built into the program. Tests may
// point it elsewhere (an empty text restores the normal lookup).
QString DefaultItemFilePath();
void SetDefaultItemFilePathForTest(const QString& path);
bool HasDefaultItemFile();

// The question asked before the default categories are put into a new file.
QString DefaultItemsQuestion();

// Imports the default category file into the open ledger and makes its
// expense category "수수료" the fee category. Asks first whether the defaults
// are wanted unless 'ask' is false; No gives true and nothing. False when the
// file is missing or refused, or no fee category is found.
bool InsertDefaultItems(bool ask = true);

} // namespace ItemDao
