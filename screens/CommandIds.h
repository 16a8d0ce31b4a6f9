#pragma once
// Command ids of the main frame's menus, toolbar and accelerators. Each
// action carries its id as its objectName; screens register their commands
// under these ids (screens/ScreenRegistry.h).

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
