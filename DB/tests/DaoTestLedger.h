#pragma once
// Fixture of the data-access tests: a fresh ledger file with the schema,
// opened as the program's one connection, with scripted message boxes. At
// the end the file is closed and must pass SQLite's integrity check.

#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

class DaoTestLedger : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of the first row as text ("" for NULL, "<none>" for no row).
    static QString Q(const QString& sql, const SqlParams& params = {});
    // Every row, columns joined with "|".
    static QStringList Rows(const QString& sql, const SqlParams& params = {});
    // Runs a statement straight on the connection (test set-up).
    static void Exec(const QString& sql, const SqlParams& params = {});
    // An expense of money from the account on 2024-03-15 ("단순 지출", no
    // category unless item is given).
    static _tagTransfer ExpenseRecord(double money, int from, const QString& memo, int item = -1);
    // Makes every change of a row of the table whose key column equals key
    // fail (a trigger), so that the all-or-nothing paths can be seen.
    static void FailChangesOf(const QString& table, const QString& keyColumn, int key);

    std::unique_ptr<sorami::test::TempFolder> m_folder;
    std::unique_ptr<sorami::test::ScriptedMessageBox> m_boxes;
    QString m_path;
};
