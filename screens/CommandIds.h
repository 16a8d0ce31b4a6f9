#pragma once
// Command ids of the main frame's menus, toolbar and accelerators, the
// menus a command can sit in, and the panels. Each action carries its id as
// its objectName; screens register their commands under these ids
// (screens/ScreenRegistry.h).

namespace sorami::screens::cmd {

enum : int {
    // 사용자
    CoUsers = 32826,
    SelectCoUser = 32836,
    ChangePassword = 32779,
    Logout = 32815,
    AppExit = 57665,
    // 거래
    AutoTransList = 32809,
    AutoTransToday = 32824,
    Installments = 32813,
    // 부가기능
    DayInfo = 32797,
    MemoAdmin = 32803,
    OpenDataFolder = 32827,
    ChangeDataFolder = 32831,
    ItemExport = 32806,
    ItemImport = 32807,
    // 보기
    ViewToolbar = 59392,
    ViewStatusBar = 59393,
    // 도움말
    AppAbout = 57664,
    CheckUpdate = 32822,
    Help = 32801,
    UpdateHistory = 32817,
    // top-level items
    WriteExpense = 32840,
    WriteIncome = 32842,
    WriteTransfer = 32844,
    // toolbar
    MultiWrite = 32838,
    PanelItems = 32775,
    PanelCalendar = 32774,
    PanelAccountKinds = 32777,
    PanelAccounts = 32781,
    PanelGrid = 32785,
    PanelReport = 32791,
    PanelBudget = 32795,
    Feedback = 32793,
    MobileImport = 32820,
    ExcelImport = 32833,
    Options = 32787,
    // others
    SqlTest = 32783,
    FilePrint = 57607,
    Customize = 198,
    LookFirst = 189,
    LookDefault = 193,
    LookLast = 197,
};

} // namespace sorami::screens::cmd

namespace sorami::screens {

// The panels of the main window. The values are stored (Sorami.ini
// [LastPos] iLastPanel): a panel keeps its number for good.
enum class PanelId : int {
    None = -1,
    Items = 0,        // 항목코드
    Calendar = 1,     // 캘린더 쓰기
    AccountKinds = 2, // 계좌코드
    Accounts = 3,     // 계좌현황
    TransList = 4,    // 그리드 쓰기
    Report = 5,       // 리포트 차트
    Feedback = 6,     // 피드백
    Budget = 7,       // 예결산
};
inline constexpr int kPanelCount = 8;

// The panel a stored number names; None for a number no panel has.
constexpr PanelId PanelFromStored(int stored)
{
    return stored >= 0 && stored < kPanelCount ? PanelId(stored) : PanelId::None;
}
constexpr int StoredPanel(PanelId panel) { return int(panel); }

// The menus of the main window's menu bar a command can sit in; the shell
// owns their titles and order. Bar: an item on the menu bar itself, after
// the menus.
enum class MenuId : int { None, User, Transactions, Extras, View, Help, Bar };

} // namespace sorami::screens
