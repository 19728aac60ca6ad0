// Encoded records (docs/formats.md, "Record"): the fixed part with every
// field in schema order, little-endian, then the UTF-16LE units of the texts
// in schema order. Encoded data must start at an even address.
#pragma once

#include "platform/tablestore/schema.h"

#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace AFCoreDatabase {

// True when size is exactly what the schema and the text lengths say.
bool ValidateRecord(const Schema& schema, const char* data, size_t size);

QVariant DecodeField(const Schema& schema, const char* data, int field);
// Every field into out[0 .. FieldCount); values already there of the same
// type are overwritten in place (a walk reading record after record into
// one Record allocates nothing once its texts are long enough).
void DecodeRecord(const Schema& schema, const char* data, QVariant* out);
// Any field but a text as a number (booleans as -1 and 0).
double NumericField(const Schema& schema, const char* data, int field);
// A text field in place, without a copy.
QStringView TextField(const Schema& schema, const char* data, int field);

// values holds one value per field, each already of its field's type
// (ConvertValue), or null: that field is taken from base, an encoded record
// of the same schema (only then may base be null).
size_t EncodedSize(const Schema& schema, const QVariant* values, const char* base = nullptr);
void EncodeRecord(const Schema& schema, const QVariant* values, char* out, const char* base = nullptr);

// Compares two records by the sort keys (then equal: 0).
int CompareRecords(const Schema& schema, const std::vector<int>& keys, const char* a,
                   const char* b);

}  // namespace AFCoreDatabase
