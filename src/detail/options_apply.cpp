/*
 * Takes the value just chosen or typed for one option and makes the program follow it.
 * ApplyEditedOption reads the option's number from the main window and the value from field 174,
 * as a code and as text. ApplyByOwnRoutine has the first go and both stores and applies fonts,
 * password, text encoding and text order; what it declines is stored by StoreByValueType. FollowUp
 * comes after the storing, because several of its cases read settings back. The return screen, or
 * Options itself, is then restored.
 */
#include "detail/options_apply.h"

#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/setting_defaults.h"
#include "datastore/startup_password.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/keyboard_rows.h"
#include "language/languages.h"
#include "language/menu_captions.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"
#include "language/language_tables.h"
#include "money/balance_cache.h"
#include "money/money_state.h"
#include "money/recalculation.h"
#include "platform/runtime/font_manager.h"
#include "shell/button_bars.h"
#include "shell/frm_main.h"
#include "shell/init_stages.h"
#include "shell/language_change.h"
#include "shell/message_panel.h"
#include "shell/option_rows.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "shell/window_services.h"
#include "textconversion/stored_texts.h"

#include <QPlainTextEdit>

namespace {

// Setting numbers, used both as switch cases and as keys for storing. The font and encoding
// numbers, 101 to 112, lie within the range 101 to 113 that ApplyEditedOption hands to
// DeleteDefaultsRange when a new script is chosen.
constexpr qint32 kHomeCurrency = 16;
constexpr qint32 kLanguage = 17;
constexpr qint32 kStartupPassword = 62;
constexpr qint32 kCurrentFont = 101;
constexpr qint32 kCurrentFontSize = 102;
constexpr qint32 kSecondFont = 104;
constexpr qint32 kSecondFontSize = 105;
constexpr qint32 kListFont = 107;
constexpr qint32 kListFontSize = 108;
constexpr qint32 kTextEncoding = 110;
constexpr qint32 kScriptFont = 111;
constexpr qint32 kScriptFontSize = 112;
constexpr qint32 kTextOrder = 127;
constexpr qint32 kResetSettings = 118;
// The language table's letters as the conversion's table set.
constexpr int kLanguageTableSet = 99;

bool IsLanguage(const char* name)
{
    return Settings().LanguageName == QLatin1String(name);
}

void ForgetDetailWindowSize()
{
    // -1 stands for no remembered screen type, so the next showing does not rely on a size from
    // before a change of row height or language.
    DetailState().RememberedScreenType = -1;
}

// The Options screen again: at once when the list rows kept their height,
// else rebuilt for the new height and shown at the option's row.
void RedrawAtRow(int rowHeightBefore, int row)
{
    // rowHeightBefore has to be read before ChangeFont runs, or the two heights would always
    // agree. With 20 before and 20 now the screen is redrawn in place; with 20 before and 24 now
    // it is rebuilt and shown at the row.
    if (LayoutMetrics().RowMetrics[0] == rowHeightBefore) {
        DrawSettingsScreen(true);
    } else {
        ForgetDetailWindowSize();
        ShowOptionsAtOption(row);
    }
}

// Bring the stored texts to the letters of the chosen font when the
// language table's differ and no encoding is forced.
void MatchFilesToFontType(qint32 fontType)
{
    if (Settings().TextEncoding == 0 && fontType != RscHebrewType()) {
        ChangeFilesEncoding(kLanguageTableSet, fontType, 0, true);
        RefreshAfterEncodingChange();
    }
}

void ApplyCurrentFont(qint32 font, int rowHeightBefore)
{
    // A font that fails the test leaves everything as it was: nothing is stored and the font in
    // use stays.
    if (!CheckFontHeight(font)) {
        return;
    }
    SettingsState& set = Settings();
    FontsState& fonts = Fonts();
    fonts.CurrentFont = font;
    SaveFontChoice(font, set.CurrentFontName, set.CurrentFontSize, set.CurrentFontCoverage, set.CurrentFontCode,
                   kCurrentFont);
    // Name and size are taken from the settings fields that SaveFontChoice was handed just above,
    // so these two lines must stay after that call.
    fonts.ScriptFontName = set.CurrentFontName;
    fonts.FontPointSize = quint8(set.CurrentFontSize);
    qint32 probe = font;
    // The script's conversion comes before ChangeFont and the redraws, so that toolbar and Options
    // are drawn once the texts match the new font.
    if (IsLanguage("Hebrew")) {
        MatchFilesToFontType(HebrewFontType(probe));
        ApplyReverseTextSetting(true);
        ShellServices().ForgetCurrencyLine();
    } else if (IsLanguage("Russian")) {
        MatchFilesToFontType(RussianFontType(probe));
        ShellServices().ForgetCurrencyLine();
    }
    ChangeFont();
    ShellServices().RedrawToolbar();
    // 76 is a row of the Options list, not a setting number: setting 101 is shown at row 76, 102
    // at 77, 107 at 80, 108 at 81, 111 at 82 and 112 at 83. These numbers must keep in step with
    // the list.
    RedrawAtRow(rowHeightBefore, 76);
    ResetDetailLayoutCache();
}

void SetSizeOf(qint32 font, quint8 points)
{
    qint32 handle = font;
    // A handle of 0 means there is no font to resize; the caller has stored the size all the same.
    if (handle != 0) {
        platform::FontManagerService().SetFontSize(handle, points);
    }
}

// Stores and applies the option; false when it has no routine of its own.
bool ApplyByOwnRoutine(qint32 option, qint32 value, const QString& text, int rowHeightBefore)
{
    SettingsState& set = Settings();
    FontsState& fonts = Fonts();
    // True means the caller must not store the value again. It is returned for a font that failed
    // CheckFontHeight too, since StoreByValueType would otherwise save the refused font.
    switch (option) {
    case kStartupPassword:
        // Only the hash reaches the settings; the typed text is dropped.
        SetStartupPassword(text);
        // The typed password sits in the field and in the edit box, so both are emptied before any
        // screen is drawn again.
        Fld(174).Text.clear();
        if (FrmMain* w = MainWindow()) {
            w->AFTextboxDetailed->clear();
        }
        return true;
    case kCurrentFont: ApplyCurrentFont(value, rowHeightBefore); return true;
    case kCurrentFontSize: {
        // Sizes are held in eight bits: 12 stays 12, while a number above 255 wraps, 300 giving
        // 44.
        fonts.FontPointSize = quint8(SafeClng(text));
        SaveDefault(option, fonts.FontPointSize);
        SetSizeOf(fonts.CurrentFont, fonts.FontPointSize);
        ChangeFont();
        RedrawAtRow(rowHeightBefore, 77);
        ResetDetailLayoutCache();
        return true;
    }
    case kSecondFont:
        if (CheckFontHeight(value)) {
            fonts.SecondFont = value;
            SaveFontChoice(value, set.SecondFontName, set.SecondFontSize, set.SecondFontCoverage,
                           set.SecondFontCode, kSecondFont);
            ResetDetailLayoutCache();
        }
        return true;
    case kSecondFontSize:
        SaveDefault(option, SafeClng(text));
        ResetDetailLayoutCache();
        return true;
    case kListFont:
        // This font is taken without the height test, so the rows may change height; RedrawAtRow
        // deals with that.
        fonts.ListFont = value;
        SaveFontChoice(value, set.ListFontName, set.ListFontSize, set.ListFontCoverage, set.ListFontCode, kListFont);
        ChangeFont();
        RedrawAtRow(rowHeightBefore, 80);
        return true;
    case kListFontSize: {
        const quint8 points = quint8(SafeClng(text));
        SaveDefault(option, points);
        SetSizeOf(fonts.ListFont, points);
        ChangeFont();
        RedrawAtRow(rowHeightBefore, 81);
        return true;
    }
    case kTextEncoding:
        // The registry, not the settings table, holds it.
        SetRegValue(QStringLiteral("RegEncoding"), QString::number(value));
        // The new encoding is only noted here. FollowUp later calls CheckEncodingChange and
        // refreshes if that reports a change.
        set.TextEncoding = value;
        return true;
    case kScriptFont:
        if (CheckFontHeight(value)) {
            fonts.ScriptFont = value;
            SaveFontChoice(value, set.ScriptFontSavedName, set.ScriptFontSize, set.ScriptFontCoverage,
                           set.ScriptFontCode, kScriptFont);
            qint32 probe = value;
            fonts.ScriptFontHebrewType = HebrewFontType(probe);
            fonts.ScriptFontRussianType = RussianFontType(probe);
            ApplyReverseTextSetting(false);
            ChangeFont();
            ShellServices().RedrawToolbar();
            // Shown at the row directly, without RedrawAtRow's comparison, so Options comes up
            // anew even when the row height is the same.
            ShowOptionsAtOption(82);
        }
        return true;
    case kScriptFontSize:
        SaveDefault(option, SafeClng(text));
        SetSizeOf(fonts.ScriptFont, quint8(SafeClng(text)));
        ChangeFont();
        ShellServices().RedrawToolbar();
        ShowOptionsAtOption(83);
        return true;
    case kTextOrder:
        SetRegValue(QStringLiteral("RegReverseText"), QString::number(value));
        set.ReverseTextSetting = value;
        ApplyReverseTextSetting(false);
        return true;
    default: return false;
    }
}

void StoreByValueType(qint32 option, qint32 value, const QString& text)
{
    // Choice is the fallback when no row is found or the row belongs to another setting; the
    // value's code is then stored as a number.
    quint8 editor = OptionEditor::Choice;
    OptionRowValues row;
    // Field 173 holds the row number plus 300, so a code of 376 asks for row 76. The settingId
    // test keeps another row's editor from deciding how this option is stored.
    if (DetailServices().GetOptionRow(Fld(173).Code - 300, row) && row.settingId == option) {
        editor = row.editor;
    }
    // The language and settings 65 and 73 are stored as text whatever editor their row has.
    if (editor == OptionEditor::FreeText || editor == OptionEditor::TextPreset || option == kLanguage ||
        option == 65 || option == 73) {
        SaveDefaultStr(option, text);
    } else if (editor == OptionEditor::Number) {
        SaveDefault(option, SafeClng(text));
    } else if (editor == OptionEditor::Date) {
        SaveDefault(option, qint32(SafeCDate(text)));
    } else {
        SaveDefault(option, value);
    }
}

void FollowUp(qint32 option, qint32 value)
{
    SettingsState& set = Settings();
    switch (option) {
    case kLanguage: {
        qint32 number = 0;
        // The soft keyboard stays as Options showed it: a language change is
        // no change of that option.
        if (set.KeyboardMode != 0 && !ReadDefaultLng(37, number)) {
            // Reached only when setting 37 has no stored value. It must be written before
            // SetLanguageDefaults runs below.
            SaveDefault(37, set.KeyboardMode);
        }
        number = 0;
        // With nothing stored for 22 the mode falls back to 0 instead of keeping the previous
        // language's value.
        set.CharacterWidthMode = ReadDefaultLng(22, number) ? number : 0;
        SetLanguageDefaults();
        ApplyMainCurrencyDefaults();
        ApplyLanguageChange();
        ForgetDetailWindowSize();
        break;
    }
    case kHomeCurrency: {
        // The currency settings that hold 999 (their built-in value) stand
        // for the new home currency: they are read again as stored and
        // resolved anew, and the balances kept in the old currency forgotten.
        for (const auto& [defId, setting] : {std::pair{1, &set.NewRecordCurrencyID},
                                             std::pair{31, &set.SecondAmountCurrencyID},
                                             std::pair{32, &set.DisplayCurrencyID}}) {
            // If 31 is stored as 5, the second amount's currency becomes 5; if nothing is stored
            // it gets the mark, which ApplyMainCurrencyDefaults resolves next. The loop therefore
            // has to come first.
            qint32 stored = 0;
            *setting = ReadDefaultLng(defId, stored) ? stored : kHomeCurrencyMark;
        }
        ApplyMainCurrencyDefaults();
        ForgetCachedBalances();
        break;
    }
    case 22:
    case 56:
    case 67:
        SetMenuCaptions();
        ApplyFormRightToLeft();
        break;
    case 50: {
        qint32 source = 0;
        // A change of 50 drops the source in use and goes back to the stored 59, or 0 if there is
        // none, before the default source is set.
        set.RatesSource = ReadDefaultLng(59, source) ? source : 0;
        SetDefaultRateSource();
        break;
    }
    case 59: SetDefaultRateSource(); break;
    case 65: LoadDetailWindowBackground(); break;
    case 68:
    case 126: DrawButtonBar(); break;
    case 73: LoadKeyboardBackground(); break;
    case 80:
        if (value == 1) {
            RebuildMonthlySums();
        }
        break;
    case 96:
        // -2 starts no recalculation. Any other value is the account, and it must be set before
        // the question, which takes no argument.
        if (value != -2) {
            Money().RecalcAccountID = value;
            AskRecalculateAllPayments();
        }
        break;
    case kTextEncoding: {
        bool changed = false;
        CheckEncodingChange(false, changed);
        if (changed) {
            RefreshAfterEncodingChange();
        }
        break;
    }
    case kResetSettings:
        if (value == 1) {
            // The reset comes first and the defaults are built up again on top of it; fonts are
            // selected before ChangeFont, and Options is opened last so that it shows the result.
            ResetSettings();
            SetLanguageDefaults();
            SetDefaultRateSource();
            ApplyMainCurrencyDefaults();
            SetLanguageFonts();
            SelectDisplayFonts();
            ChangeFont();
            ShellServices().RedrawToolbar();
            OptionsClick();
        }
        break;
    default: break;
    }
}

bool ShowsListAfterOption(qint32 screen)
{
    // For a screen not named here the caller sets the screen type and subtype but draws nothing.
    switch (screen) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case ShellScreen::SyncKeptOpen: return true;
    default: return false;
    }
}

}  // namespace

void ApplyEditedOption()
{
    FrmMain* w = MainWindow();
    if (!w) {
        return;
    }
    const qint32 option = w->EditedOptionID;
    // Value, text and row height are copied before anything is applied, because the steps below
    // can empty field 174 and change the row height.
    const qint32 value = Fld(174).Code;
    const QString text = Fld(174).Text;
    const int rowHeightBefore = LayoutMetrics().RowMetrics[0];

    // A new script gets its own default fonts: the old choices go first.
    if (option == kLanguage && text != Settings().LanguageName &&
        (text == QLatin1String("Chinese") || text == QLatin1String("Hebrew") || text == QLatin1String("Russian"))) {
        // Going from English to Hebrew clears the font choices; choosing Hebrew again, or going
        // from Hebrew to English, keeps them.
        ClearFontChoices();
        DeleteDefaultsRange(101, 113, true, 0);
        SetLanguageDefaults();
    }
    // The language in use chosen again is stored (a start that fell back to
    // English keeps English from then on) but switches nothing: the
    // question about sorting the categories by their new names has no
    // new names to ask about.
    const bool switchesNothing = option == kLanguage && text == Settings().LanguageName;
    // switchesNothing has to be worked out before this call: once the new language is stored, the
    // name compared with may already be the new one.
    if (!ApplyByOwnRoutine(option, value, text, rowHeightBefore)) {
        StoreByValueType(option, value, text);
    }
    // This runs after an own routine as well, which matters for the text encoding, the one option
    // handled in both places.
    if (!switchesNothing) {
        FollowUp(option, value);
    }

    ShellState& shell = Shell();
    const qint32 back = ListPage().ReturnScreen;
    // 0 means there is no screen to go back to, so Options stays and is redrawn. Otherwise type
    // and subtype are both set before ShowScreen is called.
    if (back != 0) {
        shell.CurrentScreenType = back;
        shell.CurrentScreenSubType = DetailState().DetailReturnSubMode;
        if (ShowsListAfterOption(back)) {
            ShowScreen();
        }
    } else {
        DrawSettingsScreen(true);
    }
    if (IsLanguage("Hebrew") && option == 67) {
        // The pending action is set before the box opens, so it is in place when the answer comes.
        // The question is asked last, after the screen has been settled.
        MessagePanel().PendingMsgAction = QStringLiteral("ML");
        QString title;
        MyMsgGBox(GetResourceText(61, 160), 4, title, 0);
    }
}
