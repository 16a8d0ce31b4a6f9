#pragma once
// The rows a card statement import accepted, as the several-expenses dialog
// reviews them: the chosen co-user and account, five texts per row and the
// workbook's path (for the import history).

#include <QString>
#include <QStringList>

namespace sorami {

class CExcelImportData {
public:
    int userKey = 0;     // co-user key, -1 when none was chosen
    int accountKey = 0;  // account key, -1 when none was chosen

    void AddRow(const QString& date, const QString& memo, const QString& expense,
                const QString& income, const QString& item);
    void SetFileName(const QString& path) { m_fileName = path; }
    QString GetFileName() const { return m_fileName; }
    int GetRowCount() const { return static_cast<int>(m_dates.size()); }
    // False when index is out of range (the outputs are then left alone).
    bool GetRow(int index, QString& date, QString& memo, QString& expense, QString& income,
                QString& item) const;
    // Drops every row (an earlier, declined attempt of the import dialog).
    void ClearRows();

private:
    QStringList m_dates;
    QStringList m_memos;
    QStringList m_expenses;
    QStringList m_incomes;
    QStringList m_items;
    QString m_fileName;
};

} // namespace sorami
