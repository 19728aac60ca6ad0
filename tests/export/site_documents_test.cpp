// Documents from the site read from memory: the "<?cb" header and its
// token, the column map of each document, CR LF and a last line without
// LF, scrambled record lines, XML texts, a reader's failure ending only the
// document, and the progress label of long texts.
#include "export/export_state.h"
#include "export/site_documents.h"
#include "export/transfer_engine.h"

#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "import_reading.h"
#include "language_table_support.h"

namespace {

using T = ImportExportFileType;
using C = ImportExportTableCode;

class SiteDocumentsTest : public ImportReadingTest {
protected:
    void SetUp() override
    {
        ImportReadingTest::SetUp();
        table_test::OpenLanguageTable(QStringLiteral("English"), {{200012, QStringLiteral("Please wait...")},
                                                                  {61140, QStringLiteral("Reading")}});
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = T::SiteDocument;
        s.TransferTableCode = C::Balances;
        s.TransferSeparator = QStringLiteral(",");
    }

    // The records of one document as "column=value" texts.
    QStringList Import(const QString& text, bool scrambled = false, bool* ok = nullptr)
    {
        records_.clear();
        ResetImportCounters();
        const bool result = ImportSiteDocument(text, scrambled);
        if (ok != nullptr) {
            *ok = result;
        } else {
            EXPECT_TRUE(result) << ExportState().TransferFailure.toStdString();
        }
        return records_;
    }
};

const QString kMap = QStringLiteral("-Fields-:0:1,1:4,2:13");

TEST_F(SiteDocumentsTest, TheHeaderGivesTheTokenAndTheMapPlacesTheValues)
{
    ExportStateRecord& s = ExportState();
    const QString head = QStringLiteral("<?cb v=\"2\" t=\"20261216\"?>\n");
    EXPECT_EQ(Import(head + kMap + QStringLiteral("\n05/03/2024,-20,ref")),
              QStringList{QStringLiteral("1=05/03/2024 4=-20 13=ref")});
    EXPECT_EQ(s.SiteDocumentToken, QStringLiteral("20261216"));
    EXPECT_EQ(s.TransferRecordCount, 1);
    EXPECT_EQ(s.LinesReadCount, 3);
    EXPECT_TRUE(s.ImportDotDecimals);

    struct Case {
        const char* first;
        const char* token;
    };
    const Case cases[] = {
        {"<?cb v=\"2\"?>", ""},
        {"<?cb t=\"123", ""},
        {"<?cbt=\"9\"", "9"},
        {"<?cb t=\"\"", ""},
        {"<?cb x t=\"a\" t=\"b\"", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        s.SiteDocumentToken = QStringLiteral("left over");
        Import(QString::fromUtf8(c.first) + QLatin1Char('\n') + kMap + QStringLiteral("\n1,2,3\n"));
        EXPECT_EQ(s.SiteDocumentToken, QString::fromUtf8(c.token));
    }
    // Not a header (the case counts): a record before the map, which refuses
    // the document.
    for (const char* first : {"<?ct=\"9\"", "<?CB t=\"9\""}) {
        SCOPED_TRACE(first);
        bool ok = true;
        EXPECT_TRUE(Import(QString::fromUtf8(first) + QLatin1Char('\n') + kMap + QStringLiteral("\n1\n"), false, &ok)
                        .isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(s.SiteDocumentToken.isEmpty());
    }
}

TEST_F(SiteDocumentsTest, LineEndsAndTheLastLine)
{
    const QStringList expected{QStringLiteral("1=a 4=b"), QStringLiteral("1=c")};
    const QString head = QStringLiteral("<?cb?>\n") + kMap + QLatin1Char('\n');
    EXPECT_EQ(Import(head + QStringLiteral("a,b\nc\n")), expected);
    EXPECT_EQ(Import(QStringLiteral("<?cb?>\r\n") + kMap + QStringLiteral("\r\na,b\r\nc\r\n")), expected);
    // A last line without LF is read when it holds every value of the map;
    // one that holds fewer is a reply broken off inside its record, and the
    // document is refused whole.
    const QStringList whole{QStringLiteral("1=a 4=b"), QStringLiteral("1=c 4=d 13=e")};
    EXPECT_EQ(Import(head + QStringLiteral("a,b\nc,d,e")), whole) << "a last line without LF";
    EXPECT_EQ(Import(head + QStringLiteral("a,b\nc,d,e\r")), whole);
    EXPECT_EQ(Import(QStringLiteral("<?cb?>\n-Fields-:0:1\nx")), QStringList{QStringLiteral("1=x")});
    for (const char* cut : {"a,b\nc", "a,b\nc,d", "a,b\nc\r", "x"}) {
        SCOPED_TRACE(cut);
        bool ok = true;
        Import(head + QString::fromUtf8(cut), false, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(ExportState().TransferFailure.endsWith(QLatin1String("the document breaks off inside a record")))
            << ExportState().TransferFailure.toStdString();
    }
    // Empty lines are no records; a lone CR inside a line stays.
    EXPECT_EQ(Import(head + QStringLiteral("\n\r\na\rb,c\n")), QStringList{QStringLiteral("1=a\rb 4=c")});
    EXPECT_EQ(ExportState().TransferRecordCount, 1);
}

TEST_F(SiteDocumentsTest, ScrambledDocumentsUnscrambleEveryLineAfterTheSecond)
{
    const auto scramble = [](const char* line) {
        return EncodeWithStartDigit(DownloadKey(), QString::fromUtf8(line));
    };
    const QString text = QStringLiteral("<?cb t=\"77\"?>\n") + kMap + QLatin1Char('\n') + scramble("05/03/2024,-20,r|1") +
                         QStringLiteral("\r\n") + scramble("06/03/2024,15") + QLatin1Char('\n');
    EXPECT_EQ(Import(text, true), (QStringList{QStringLiteral("1=05/03/2024 4=-20 13=r|1"),
                                               QStringLiteral("1=06/03/2024 4=15")}));
    EXPECT_EQ(ExportState().SiteDocumentToken, QStringLiteral("77"));
    // The same text not unscrambled reads the scrambled lines as they are.
    const QStringList raw = Import(text);
    ASSERT_EQ(raw.size(), 2);
    EXPECT_FALSE(raw[0].contains(QStringLiteral("05/03/2024")));
}

TEST_F(SiteDocumentsTest, EachDocumentNeedsItsOwnMap)
{
    ExportStateRecord& s = ExportState();
    EXPECT_EQ(Import(QStringLiteral("<?cb?>\n-Fields-:0:4\n5\n")), QStringList{QStringLiteral("4=5")});
    EXPECT_EQ(s.SiteFieldMap, QStringLiteral("0:4"));
    // The next document has records and no map: refused whole, nothing read
    // with the map of the one before.
    bool ok = true;
    EXPECT_TRUE(Import(QStringLiteral("<?cb?>\n6\n7"), false, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(s.TransferFailure.isEmpty());
    EXPECT_EQ(s.TransferRecordCount, 0);
    EXPECT_TRUE(s.SiteFieldMap.isEmpty());
    for (const char* text : {"6", "-Fields-:\n6", "6\n-Fields-:0:4\n7"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Import(QString::fromUtf8(text), false, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    // Without records a document needs no map.
    EXPECT_TRUE(Import(QStringLiteral("<?cb t=\"1\"?>\n\n")).isEmpty());
    EXPECT_TRUE(Import(QString()).isEmpty());
    // A map inside a scrambled line counts once unscrambled.
    const QString map = EncodeWithStartDigit(DownloadKey(), QStringLiteral("-Fields-:0:4"));
    EXPECT_EQ(Import(QStringLiteral("<?cb?>\n\n") + map + QStringLiteral("\n") +
                         EncodeWithStartDigit(DownloadKey(), QStringLiteral("8")),
                     true),
              QStringList{QStringLiteral("4=8")});
}

TEST_F(SiteDocumentsTest, XmlTextsReadByTheTitlesAndAFailureEndsOnlyTheDocument)
{
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::Xml;
    s.XmlRecordName = QStringLiteral("Line");
    platform::ListControl titles;
    titles.addItem(QStringLiteral("Date"), 1);
    titles.addItem(QStringLiteral("Amount"), 4);
    records_.clear();
    EXPECT_TRUE(ImportSiteXML(QStringLiteral("<Lines>\n<Line>\n<Date>05/03/2024</Date>\n<Amount>-20</Amount>\n"
                                             "</Line>\n<Line><Amount>7</Amount></Line>"),
                              titles));
    EXPECT_EQ(records_, (QStringList{QStringLiteral("1=05/03/2024 4=-20"), QStringLiteral("4=7")}));
    // A reply that ends inside a record is broken off: refused whole (a
    // file's unclosed last record is committed; a site reply's is not).
    EXPECT_FALSE(ImportSiteXML(QStringLiteral("<Lines>\n<Line>\n<Date>05/03/2024</Date>\n<Amount>-20</Amount>\n"
                                              "</Line>\n<Line><Amount>7</Amount>"),
                               titles));
    EXPECT_TRUE(s.TransferFailure.endsWith(QLatin1String("the document breaks off inside a record")))
        << s.TransferFailure.toStdString();

    records_.clear();
    const QString longText = QStringLiteral("</Lines>\n") + QString(1200, QLatin1Char(' '));
    EXPECT_FALSE(ImportSiteXML(longText, titles));
    // The document is one import: its cause names the line it stopped at.
    EXPECT_TRUE(s.TransferFailure.startsWith(QLatin1String("Line ")) &&
                s.TransferFailure.endsWith(QLatin1String(": a closing tag with no element open")))
        << s.TransferFailure.toStdString();
    EXPECT_EQ(RecordedProgressCaptions().last(), QStringLiteral("restore"));

    // A commit that fails ends the document with its cause.
    s.ExportFormatType = T::SiteDocument;
    commitResult_ = false;
    bool ok = true;
    EXPECT_EQ(Import(QStringLiteral("-Fields-:0:4\n1\n2"), false, &ok).size(), 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.TransferFailure.endsWith(QLatin1String(": the record could not be stored")))
        << s.TransferFailure.toStdString();
}

TEST_F(SiteDocumentsTest, LongTextsShowTheirProgressInTenthsAndGiveTheLabelBack)
{
    QStringList& captions = RecordedProgressCaptions();
    // Records of one value each, so that the last line is whole without LF.
    const QString head = QStringLiteral("<?cb?>\n-Fields-:0:1\n");
    const auto document = [&head](qsizetype size) {
        QString text = head;
        // Lines of 60 characters with their LF.
        while (text.size() + 60 <= size) {
            text += QString(59, QLatin1Char('1')) + QLatin1Char('\n');
        }
        text += QString(size - text.size(), QLatin1Char('2'));
        return text;
    };

    captions.clear();
    Import(document(800));
    EXPECT_TRUE(captions.isEmpty());

    captions.clear();
    Import(document(3000));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("show Please wait... Reading"), QStringLiteral("restore")}));

    captions.clear();
    const QString text = document(6000);
    ASSERT_EQ(text.size(), 6000);
    Import(text);
    ASSERT_EQ(captions.size(), 11) << captions.join(u'|').toStdString();
    EXPECT_EQ(captions.first(), QStringLiteral("show Please wait... Reading"));
    EXPECT_EQ(captions.last(), QStringLiteral("restore"));
    for (int step = 1; step <= 9; ++step) {
        const QString caption = captions[step];
        SCOPED_TRACE(caption.toStdString());
        EXPECT_TRUE(caption.startsWith(QLatin1String(step == 1 ? "first " : "step ")));
        EXPECT_TRUE(caption.endsWith(QLatin1Char('%')));
        const int percent = caption.section(QLatin1Char(' '), 1).chopped(1).toInt();
        EXPECT_GE(percent, step * 10);
        EXPECT_LT(percent, step * 10 + 10);
    }
}

}  // namespace
