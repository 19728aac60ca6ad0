// One XML part of an office document read as hostile input: no document
// type declarations, a bounded depth, every error named with the part.
#pragma once

#include "platform/office/office_stages.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace platform {

class XmlPart {
public:
    XmlPart(const QByteArray& data, const QString& name) : xml_(data), name_(name) {}
    // A part read from the device as it goes.
    XmlPart(QIODevice* device, const QString& name) : xml_(device), name_(name) {}

    // The next token; false at the end of the document or on an error.
    bool Next()
    {
        if (failed_ || done_) {
            return false;
        }
        switch (xml_.readNext()) {
        case QXmlStreamReader::Invalid:
            return Fail(xml_.errorString());
        case QXmlStreamReader::EndDocument:
            done_ = true;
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
    QXmlStreamReader xml_;
    QString name_;
    QString error_;
    int depth_ = 0;
    bool failed_ = false;
    bool done_ = false;
};

}  // namespace platform
