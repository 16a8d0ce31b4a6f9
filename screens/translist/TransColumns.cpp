#include "screens/translist/TransColumns.h"

#include "controls/DbListCtrl.h"

namespace sorami::translist {

void InsertTransColumns(CDbListCtrl* list, const std::array<int, 11>& widths)
{
    const struct {
        const char16_t* title;
        int format;
    } columns[] = {{u"*", LVCFMT_LEFT},      {u"날짜", LVCFMT_LEFT},    {u"대분류", LVCFMT_LEFT},
                   {u"소분류", LVCFMT_LEFT},   {u"출금액", LVCFMT_RIGHT}, {u"입금액", LVCFMT_RIGHT},
                   {u"참고", LVCFMT_LEFT},    {u"출금계정", LVCFMT_LEFT}, {u"입금계정", LVCFMT_LEFT},
                   {u"메모", LVCFMT_LEFT},    {u"누가", LVCFMT_LEFT}};
    for (int c = 0; c < 11; ++c)
        list->InsertColumn(c, QString::fromUtf16(columns[c].title), columns[c].format, widths[size_t(c)]);
}

} // namespace sorami::translist
