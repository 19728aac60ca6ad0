// The agreement the first-run terms pages show. It is part of the program,
// so it cannot go missing with a file.
#include "wizards/first_run_wizard.h"

#include "foundation/site_address.h"

// Gives plain text with blank lines between the paragraphs. Several clauses describe how the
// program behaves, such as the password that does not encrypt files and the backups in the File
// menu, so a change there has to be carried over here.
QString TermsOfUseText()
{
    // The compiler joins the pieces into one string, so only \n breaks a line. A piece that ends
    // inside a paragraph needs its closing space: without it "you accept " and "them." would run
    // together. The last piece ends in a space too, because the site address is appended to it at
    // run time.
    return QStringLiteral(
               "TERMS AND CONDITIONS OF USE\n"
               "\n"
               "Please read these terms before you use Coinharbor. By pressing the Next button you accept "
               "them.\n"
               "\n"
               "1. Use. You may install and use Coinharbor on the computers you use yourself, for keeping "
               "your own or your household's finances.\n"
               "\n"
               "2. Your data. Everything you enter is kept in the data folder you choose, on your computer. "
               "The start-up password keeps others from opening the program's window; it does not encrypt "
               "the files of the data folder. Keep backups of your data folder: the program offers them in "
               "its File menu.\n"
               "\n"
               "3. Figures. Balances, reports, exchange rates and forecasts are computed from what you enter "
               "and from data you download. Check them before you rely on them; they are not financial, tax "
               "or legal advice.\n"
               "\n"
               "4. Internet services. Downloads of rates and other data, and the site services, are used only "
               "when you ask for them, and send only what they need.\n"
               "\n"
               "5. No warranty. Coinharbor is provided as it is, without any warranty. Orvantec is not liable "
               "for any loss that comes from using it or from being unable to use it, as far as the law "
               "allows.\n"
               "\n"
               "6. Changes. When these terms change, the program asks you to accept them again.\n"
               "\n"
               "Questions and comments are welcome at ") +
           MakerSiteAddress();
}
