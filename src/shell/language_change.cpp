#include "shell/language_change.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/keyboard_rows.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "language/menu_captions.h"
#include "language/text_direction.h"
#include "textconversion/stored_texts.h"

#include <QComboBox>

void ApplyLanguageChange()
{
    FrmMain& w = *MainWindow();
    ShellSeams& up = ShellServices();

    WarnWindowsCodePage();
    // The currency line is drawn whole at the next screen, even in the same
    // currency: its texts are the old language's.
    up.ForgetCurrencyLine();
    // A table that does not open falls back to English with its message;
    // the rest of the switch runs regardless.
    OpenLanguageOrEnglish();
    SetKeyboardRowsForLanguage();
    SetLanguageFonts();
    SelectDisplayFonts();
    bool converted = false;
    CheckEncodingChange(false, converted);
    // The stored tables keep their order; only the order in force follows.
    SetReverseTextMode(false);
    LoadCommonTexts();
    ChangeFont();
    SetStatusLineText();
    SetMenuCaptions();
    SetMainCanvasDirection();
    // The menu bar takes the language's face, often of another height: the
    // drawing area and its bottom bar follow, as after a resize.
    FrmMainResize();
    up.RedrawToolbar();
    up.RedrawTitleLine();

    FillSubCategories(w.PopupList(1), 0, true, QString());
    ResetDetailLayoutCache();
    w.DetailedCanvas->SetCurrentFont(FoundationUi().CurrentFont);

    // The categories are ordered by their names, which just changed. An
    // answer given with "don't ask me again" stands here too.
    DataStore().OrderRoot = 0;
    DataStore().OrderRecursive = true;
    AskSortCategoriesByName();

    up.SetupDashboardPanes();
    up.RefreshGridPanes();
    up.ArrangePagePanes(w.MainView, false);
    w.CorvaneCombo->setLayoutDirection(FoundationUi().RightToLeftLayout ? Qt::RightToLeft : Qt::LeftToRight);
}

void ResetDetailLayoutCache()
{
    MainWindow()->DetailLayoutBuilt.fill(0);
}
