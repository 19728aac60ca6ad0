// One XML part of an office document read as hostile input: no document
// type declarations, a bounded depth, a bounded piece of markup or text,
// every error named with the part.
#pragma once

#include "platform/office/office_stages.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

namespace platform {

// The bytes of a part on their way to the XML reader, each piece (a text
// between elements, a tag, a comment, a CDATA section, a processing
// instruction) measured as it passes. The reader holds a piece whole before
// it hands it on, so a piece longer than kMaxXmlPieceBytes ends the reading
// here, before the reader holds it.
class XmlPieceBound : public QIODevice {
public:
    explicit XmlPieceBound(QIODevice* source);
    bool isSequential() const override { return true; }
    // Empty while every piece is within the bound.
    const QString& Failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class State { Text, Open, Bang, BangDash, Tag, Comment, CData, Instruction };
    bool Scan(const char* data, qint64 size);

    QIODevice* source_;
    State state_ = State::Text;
    char quote_ = 0;  // the quote of the attribute value a tag is within
    int marks_ = 0;   // the closing '-', ']' or '?' just read
    qint64 piece_ = 0;
    QString failure_;
};

class XmlPart {
public:
    XmlPart(const QByteArray& data, const QString& name);
    // A part read from the device as it goes.
    XmlPart(QIODevice* device, const QString& name);

    // The next token; false at the end of the document or on an error.
    bool Next()
    {
        if (failed_ || done_) {
            return false;
        }
        switch (xml_.readNext()) {
        case QXmlStreamReader::Invalid:
            return Fail(bound_.Failure().isEmpty() ? xml_.errorString() : bound_.Failure());
        case QXmlStreamReader::EndDocument:
            done_ = true;
            if (!bound_.Failure().isEmpty()) {
                Fail(bound_.Failure());  // past the root, but held all the same
            }
            return false;
        case QXmlStreamReader::DTD:
            return Fail(QStringLiteral("a document type declaration is not accepted"));
        case QXmlStreamReader::StartElement:
            if (++depth_ > kMaxXmlDepth) {
                return Fail(QStringLiteral("elements are nested too deep"));
            }
            return true;
        case QXmlStreamReader::EndElement:
            --depth_;
            return true;
        default:
            return true;
        }
    }

    QXmlStreamReader& Reader() { return xml_; }
    // Elements open around the current token (a start element counts itself).
    int Depth() const { return depth_; }
    bool Failed() const { return failed_; }
    // True when the part was read without an error; else the failure names
    // the part.
    bool Finish(QString& failure) const
    {
        if (failed_) {
            failure = QStringLiteral("%1 is damaged: %2").arg(name_, error_);
        }
        return !failed_;
    }

    // Ends the reading with the caller's cause; false.
    bool Fail(const QString& error)
    {
        failed_ = true;
        error_ = error;
        return false;
    }

private:
    QBuffer held_;  // the bytes of a part held whole
    XmlPieceBound bound_;
    QXmlStreamReader xml_;
    QString name_;
    QString error_;
    int depth_ = 0;
    bool failed_ = false;
    bool done_ = false;
};

}  // namespace platform
