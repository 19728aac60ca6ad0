/*
 * Lets an XML reader pull a part's bytes through a filter that measures each piece of markup or
 * text on the way. The reader asks for bytes, the filter takes a block from its source, and a
 * small state machine walks that block, following just enough syntax to know where a piece ends.
 * State and count last from one block to the next, so a piece may be split at any byte. Once a
 * piece is refused, the recorded cause makes later reads fail too.
 */
#include "platform/office/xml_part.h"

#include <cstring>

namespace platform {

XmlPieceBound::XmlPieceBound(QIODevice* source) : source_(source)
{
    // Only this device is opened here; the source has to be open by the time the first bytes are
    // pulled.
    open(QIODevice::ReadOnly);
}

qint64 XmlPieceBound::readData(char* data, qint64 maxSize)
{
    if (!failure_.isEmpty()) {
        return -1;
    }
    const qint64 n = source_->read(data, maxSize);
    if (n <= 0) {
        return n;
    }
    // A refused block is withheld whole, including the acceptable bytes in front of the place that
    // failed.
    return Scan(data, n) ? n : -1;
}

bool XmlPieceBound::Scan(const char* data, qint64 size)
{
    const auto endPiece = [this] {
        state_ = State::Text;
        piece_ = 0;
    };
    for (qint64 i = 0; i < size; ++i) {
        if (state_ == State::Text) {
            // Most of a part is text between tags: skipped at once.
            const void* open = std::memchr(data + i, '<', size_t(size - i));
            const qint64 at = open ? static_cast<const char*>(open) - data : size;
            // For "abc<b>" the text counts 3, then the tag starts again at 1 for its '<' and
            // reaches 3 at '>', where the count returns to 0.
            piece_ += at - i;
            if (piece_ > kMaxXmlPieceBytes) {
                break;
            }
            if (!open) {
                return true;
            }
            // The loop's own increment steps past the '<', which the new count of 1 already
            // includes.
            i = at;
            state_ = State::Open;
            piece_ = 1;
            continue;
        }
        const char c = data[i];
        ++piece_;
        switch (state_) {
        case State::Text:
            break;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
            } else if (c == '?') {
                state_ = State::Instruction;
                marks_ = 0;
            } else if (c == '>') {
                endPiece();
            } else {
                state_ = State::Tag;
                quote_ = c == '"' || c == '\'' ? c : 0;
            }
            break;
        case State::Bang:
            if (c == '-') {
                state_ = State::BangDash;
            } else if (c == '[') {
                state_ = State::CData;
                marks_ = 0;
            } else {
                // Only a document type declares anything else with "<!".
                failure_ = QStringLiteral("a document type declaration is not accepted");
                return false;
            }
            break;
        case State::BangDash:
            state_ = c == '-' ? State::Comment : State::Tag;
            marks_ = 0;
            break;
        case State::Tag:
            // A '>' inside a quoted value does not end the tag: <a b="x>y"> ends at its second
            // '>'.
            if (quote_ != 0) {
                quote_ = c == quote_ ? 0 : quote_;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                endPiece();
            }
            break;
        case State::Comment:
        case State::CData: {
            const char mark = state_ == State::Comment ? '-' : ']';
            // Marks count an unbroken run, so "]]]>" closes a CDATA section with three of them,
            // while "]>" has one, resets the run and stays inside.
            if (c == mark) {
                ++marks_;
            } else if (c == '>' && marks_ >= 2) {
                endPiece();
            } else {
                marks_ = 0;
            }
            break;
        }
        case State::Instruction:
            if (c == '>' && marks_ > 0) {
                endPiece();
            } else {
                marks_ = c == '?' ? 1 : 0;
            }
            break;
        }
        if (piece_ > kMaxXmlPieceBytes) {
            break;
        }
    }
    if (piece_ > kMaxXmlPieceBytes) {
        failure_ = QStringLiteral("a text or tag runs past %1 bytes in one piece").arg(kMaxXmlPieceBytes);
        return false;
    }
    return true;
}

XmlPart::XmlPart(const QByteArray& data, const QString& name) : bound_(&held_), name_(name)
{
    // bound_ already holds the address of held_, so the buffer must be filled and opened before
    // Next() first pulls bytes.
    held_.setData(data);
    held_.open(QIODevice::ReadOnly);
    xml_.setDevice(&bound_);
}

// The device is borrowed: it must already be open and must outlive this object.
XmlPart::XmlPart(QIODevice* device, const QString& name) : bound_(device), name_(name)
{
    xml_.setDevice(&bound_);
}

}  // namespace platform
