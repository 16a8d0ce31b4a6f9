#include "import/ExcelImportData.h"

namespace sorami {

void CExcelImportData::AddRow(const QString& date, const QString& memo, const QString& expense,
                              const QString& income, const QString& item)
{
    m_dates.append(date);
    m_memos.append(memo);
    m_expenses.append(expense);
    m_incomes.append(income);
    m_items.append(item);
}

bool CExcelImportData::GetRow(int index, QString& date, QString& memo, QString& expense,
                              QString& income, QString& item) const
{
    if (index < 0 || index >= m_dates.size())
        return false;
    date = m_dates[index];
    memo = m_memos[index];
    expense = m_expenses[index];
    income = m_incomes[index];
    item = m_items[index];
    return true;
}

void CExcelImportData::ClearRows()
{
    m_dates.clear();
    m_memos.clear();
    m_expenses.clear();
    m_incomes.clear();
    m_items.clear();
}

} // namespace sorami
