// The program variables that hold the user's settings, the layout metrics that
// follow from the font, and the working values reset beside the settings.
// Every setting is applied from its stored record by ApplyDefault
// (setting_catalogue.h); the DefID of each variable is given beside it.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

struct SettingsState {
    // --- currencies, accounts, periods ---------------------------------------
    qint32 NewRecordCurrencyID = 0;   // 1; 999 = the home currency
    qint32 DefaultAccountID = 0;      // 2
    qint32 ViewScalePercent = 0;      // 4
    double ListPeriodStart = 0;       // 5  twelve-month chart period
    double ListPeriodEnd = 0;         // 6
    double AnalysisPeriodStart = 0;   // 7
    double AnalysisPeriodEnd = 0;     // 8
    bool ConfirmDelete = false;       // 9
    bool AskConfirmPaymentMark = false;  // 10
    bool AskConfirmBalanceMark = false;  // 11
    qint16 AnalysisMarginPercent = 0;    // 12
    qint32 AnalysisMode = 0;             // 13
    quint8 MonthStartDay = 0;            // 14, taken only when 1..31
    qint32 HomeCurrencyID = 0;           // 16; 999 = not chosen
    QString LanguageName;                // 17; empty = not chosen
    quint8 WeeklyDayOff = 0;             // 18
    qint32 OptionsCountryID = 0;         // 19
    qint32 CharacterWidthMode = 0;       // 22
    qint32 ListRowColorIndex1 = 0;       // 23  colour numbers of ChartColors
    bool AlternateRowColors = false;     // 24
    bool ColorDisplay = false;           // 25
    QString NewRecordPresetText;         // 26
    qint32 RegistrationProfile = 0;      // 27  sent with the site registration
    double TermsAcceptedDate = 0;        // 29
    double DataVersionDate = 0;          // 30
    qint32 SecondAmountCurrencyID = 0;   // 31; -1 = no second column
    qint32 DisplayCurrencyID = 0;        // 32
    qint32 TextInputMode = 0;            // 33
    qint32 DetailFrameColorIndex = 0;    // 34
    qint32 BarColorIndex = 0;            // 35
    qint32 BarTopColorIndex = 0;         // 36
    qint32 KeyboardMode = 0;             // 37
    bool ShowKeyboardForText = false;    // 38
    bool PasswordOn = false;             // 39
    quint8 CategoryOrderMode = 0;        // 40  1 by name, 2 by hand
    quint8 DateSelectionStyle = 0;       // 41  1 = month view
    qint32 ListRowColorIndex2 = 0;       // 42
    bool ShowHints = false;              // 43
    qint32 HeaderRowColorIndex = 0;      // 44
    bool ColumnSeparatorLines = false;   // 45
    qint32 ColumnSeparatorColorIndex = 0;  // 46
    bool ShowScreenPictures = false;     // 47
    qint32 KeyboardBackColorIndex = 0;   // 48
    qint32 KeyboardLineColorIndex = 0;   // 49
    qint32 CountryID = 0;                // 50; 0 = not chosen
    qint32 SiteUserID = 0;               // 51; 0 = not registered
    double FirstUseDate = 0;             // 54
    double SecondStoredDate = 0;         // 55  stored and loaded only
    bool VisualTextOrder = false;        // 56
    bool ReverseExportText = false;      // 57
    bool ReverseImportText = false;      // 58
    qint32 RatesSource = 0;              // 59
    QString TextFieldSeparator;          // 60
    quint8 ActionsMonthMode = 0;         // 61
    // 62: the stored form of the start-up password (a salted hash, never the
    // password itself); set and checked only through startup_password.h.
    QString StartupPassword;
    quint8 DetailBackgroundMode = 0;     // 63
    qint32 DetailBackColor = 0;          // 64  0x00BBGGRR
    QString DetailBackgroundImage;       // 65
    qint32 DetailTextColorIndex = 0;     // 66
    qint32 MenuHebrewEncoding = 0;       // 67
    bool ShowButtonBar = false;          // 68
    qint32 DetailLabelColorIndex = 0;    // 69
    quint8 DetailCornerSize = 0;         // 70
    qint32 DetailUnderlineColorIndex = 0;  // 71
    quint8 KeyboardBackgroundMode = 0;   // 72
    QString KeyboardBackgroundImage;     // 73
    quint8 FinanceMonthMode = 0;         // 77
    QString UserEmail;                   // 78
    qint32 ExportEncoding = 0;           // 79  1 leaves transferred texts unchanged
    qint32 OptionsSizeValue = 0;         // 81
    qint32 PastPaymentsColorIndex = 0;   // 82
    QString CategoryFilterText;          // 83
    quint8 OptionsChoice84 = 0;          // 84
    QString DebugText;                   // 85
    quint8 CategoryOrderPrompt = 0;      // 86  cleared by a message-panel answer
    bool OptionsFlag87 = false;          // 87
    bool OptionsFlag88 = false;          // 88
    bool OptionsFlag89 = false;          // 89
    bool OptionsFlag90 = false;          // 90
    quint8 ExportWithTitles = 0;         // 91
    qint32 UsageTipMask = 0;             // 92  bit n-1 = tip n was shown
    bool TwoDecimalAmounts = false;      // 93
    bool KeyClickSound = false;          // 94
    bool WarnEditedPayments = false;     // 95
    quint8 InternetSyncMode = 0;         // 97
    double SyncDeclinedTime = 0;         // 98
    double SyncReferenceDate = 0;        // 99
    bool DateFieldOption = false;        // 100

    // --- fonts -----------------------------------------------------------------
    QString CurrentFontName;             // 101
    qint16 CurrentFontSize = 0;          // 102
    qint32 CurrentFontCode = 0;          // 103 (number)
    QString CurrentFontCoverage;         // 103 (text)
    QString SecondFontName;              // 104
    qint16 SecondFontSize = 0;           // 105
    qint32 SecondFontCode = 0;           // 106
    QString SecondFontCoverage;          // 106
    QString ListFontName;                // 107
    qint16 ListFontSize = 0;             // 108
    qint32 ListFontCode = 0;             // 109
    QString ListFontCoverage;            // 109
    qint32 TextEncoding = 0;             // 110, registry RegEncoding
    QString ScriptFontSavedName;         // 111
    qint16 ScriptFontSize = 0;           // 112
    qint32 ScriptFontCode = 0;           // 113
    QString ScriptFontCoverage;          // 113

    // --- lists and options ---------------------------------------------------
    qint32 ActionRowDescription = 0;     // 114  1 description, 2 categories, 3 both
    qint32 DetailLabelTextColorIndex = 0;  // 115
    qint32 PaymentRowDescription = 0;    // 116
    qint32 PaymentsDateColumnMode = 0;   // 117
    qint32 StartScreen = 0;              // 119
    QString OptionsText120;              // 120
    qint32 TextMatchLimit = 0;           // 121
    QString OptionsText122;              // 122
    quint8 QifExportEncoding = 0;        // 123  1 ANSI, 2 Unicode
    qint32 OptionsChoice125 = 0;         // 125
    qint32 TopButtonFrameOption = 0;     // 126
    qint32 ReverseTextSetting = 0;       // 127, registry RegReverseText
    bool ListFilterOn = false;           // 128
    QString ImportDatePattern;           // 129
    QString ExportDatePattern;           // 130
    double ExportPeriodStart = 0;        // 131
    double ExportPeriodEnd = 0;          // 132

    // --- savings and fund projection -------------------------------------------
    std::array<double, 2> SavingsAmounts{};  // 133 amount, 134 monthly addition
    double SavingsStartDate = 0;         // 135
    double SavingsStartAmount = 0;       // 136
    double SavingsMonthlyDeposit = 0;    // 137
    qint32 SavingsYears = 0;             // 138
    float SavingsYearlyRate = 0;         // 139
    qint32 SavingsOption = 0;            // 140

    // --- data set (DataDef) --------------------------------------------------
    QString ActionsFields;               // 141
    QString VendorsFields;               // 142
    QString CategoriesFields;            // 143
    QString PersonsFields;               // 144
    QString AccountsFields;              // 145

    // 146..165: element n (1..20) is DefID 145 + n; odd n names a set, the
    // even n + 1 holds its definition. Element 0 is not used.
    std::array<QString, 21> CategorySets;

    QString OptionsText200;              // 200
    // 201: [0] the export e-mail address (the column list of the last export);
    // 202: [1] Vendors list columns; 203: [2] Persons list columns.
    std::array<QString, 3> VendorsAndPersonsColumns;
    QString ActionsColumns;              // 204
    QString AccountsColumns;             // 205
    QString CategoriesColumns;           // 206
    QString CategoryReportColumns;       // 207
    QString BudgetStatusColumns;         // 208
    bool MaskLoginPassword = false;      // 220
    // 221: [0] the transaction set shown, [1] the data set's saved choice.
    std::array<bool, 2> SecondSetActive{};
    qint32 OptionsChoice222 = 0;         // 222
    qint32 BirthYear = 0;                // 224
    qint32 KeyCaptureCode1 = 0;          // 225
    qint32 OptionsChoice226 = 0;         // 226
    qint32 KeyCaptureCode2 = 0;          // 227
    qint32 ImportStartChoice = 0;        // 300
    qint32 ExportStartChoice = 0;        // 301
    qint32 ChosenImportTemplate = 0;     // 302
    qint32 ChosenExportTemplate = 0;     // 303

    // --- print settings (registry only) ----------------------------------------
    bool PrintHorizonLines = false;      // 500
    bool PrintVerticalLines = false;     // 501
    bool PrintFrame = false;             // 502
    qint32 PrintReportTitle = 0;         // 503
    qint32 PrintFieldsTitles = 0;        // 504
    bool PrintPageNums = false;          // 505
    qint32 PrintDate = 0;                // 506
    qint32 PrintDateAlignment = 0;       // 507
    QString PrintImageTop;               // 508
    qint32 PrintImageTopAlignment = 0;   // 509
    QString PrintImageBottom;            // 510
    qint32 PrintImageBottomAlignment = 0;  // 511
    QString PrintBackgroundImage;        // 512
    qint32 PrintBackgroundImagePosition = 0;  // 513

    // 1000 + 20 x list + column (registry "RegSep" & DefID): the x of a list
    // column separator, [list 1..16][column 1..3]; index 0 is not used.
    std::array<std::array<qint16, 4>, 17> ListSeparatorX{};

    // --- working values (not settings) ---------------------------------------
    QString RuntimeVersionText;  // the runtime library's version, System Status row 4
    int RuntimeMajorVersion = 0;
    int RuntimeMinorVersion = 0;
    // The text and number of the last DefID found by ReadInstallDefault.
    QString InstallDefaultText;
    qint32 InstallDefaultValue = 0;
};

// Layout metrics in pixels, from the current font's text height and the
// window size (CalcLayoutMetrics, CalcMonthColumnWidth). TextHeight and
// EditRowHeight, which the measuring routines read, are set beside them in
// FoundationUi().
struct LayoutMetricsState {
    qint16 ListTop = 0;
    std::array<quint8, 4> RowMetrics{};  // [0] list row height
    quint8 ListTextHeight = 0;
    // Pixels added to the rows' height when a list box is fitted to them.
    quint8 ListMargin = 0;
    qint16 ListBottom = 0;
    qint16 WorkBottom = 0;
    quint8 DetailLineHeight = 0;
    qint16 PieRadius = 0;
    qint16 PieDiameter = 0;
    qint16 PieCenterY = 0;
    qint16 ChartSpan = 0;
    qint16 ChartMiddle = 0;
    std::array<qint16, 2> MonthColumnWidth{};
};

// The size of the drawing area that the layout metrics follow (the main
// window frame's ScreenSize and WorkHeight).
struct LayoutWindowSize {
    int screenWidth = 364;
    int workHeight = 305;
    int screenHeight = 343;
};

// Hooks that later subsystems fill (setting_defaults.h says what for).
struct SettingsHooksState {
    std::vector<std::function<void()>> workingValuesResets;
    std::function<LayoutWindowSize()> windowSizeSource;  // empty: the start-up size
};

SettingsState& Settings();
LayoutMetricsState& LayoutMetrics();
SettingsHooksState& SettingsHooks();
// Every variable back to zero or empty, as at program start (tests).
void ResetSettingsState();
