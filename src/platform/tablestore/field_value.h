// Field values: conversion of what callers pass into a field's own type, the
// text form of a value, and the one collation of texts.
#pragma once

#include "platform/tablestore/schema.h"

#include <QVariant>

namespace AFCoreDatabase {

// The value of a fresh field: 0, 0.0, False or the empty text, typed.
QVariant ZeroValue(FieldType type);
// The type a field's values have in memory (see ConvertValue).
inline QMetaType StoredType(FieldType type)
{
    switch (type) {
    case FieldType::Long:
        return QMetaType::fromType<qint32>();
    case FieldType::Integer:
        return QMetaType::fromType<qint16>();
    case FieldType::Byte:
        return QMetaType::fromType<quint8>();
    case FieldType::Single:
        return QMetaType::fromType<float>();
    case FieldType::Double:
    case FieldType::Date:
        return QMetaType::fromType<double>();
    case FieldType::String:
        return QMetaType::fromType<QString>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    }
    return {};
}

// Converts in to the field's type (qint32, qint16, quint8, float, double,
// QString, bool). Numbers convert between numeric types (integers round half
// to even, out-of-range values fail); True and False count as -1 and 0;
// QDate/QDateTime become day serials (days since 1899-12-30); texts convert to
// numbers only when they parse as one (C locale). False when it does not fit.
bool ConvertValue(FieldType type, const QVariant& in, QVariant& out);

// Text of a typed value: integers in decimal, floating values in the shortest
// form that reads back exactly, "True"/"False", texts as they are.
QString ValueText(FieldType type, const QVariant& value);

// The collation of texts: Unicode simple case folding compared code unit by
// code unit, ties broken by plain code-unit order. Locale-independent; two
// texts compare equal only when they are identical.
int CompareText(QStringView a, QStringView b);

// Numbers by value; NaN after every number and equal to itself.
inline int CompareNumbers(double a, double b)
{
    if (a < b) {
        return -1;
    }
    if (a > b) {
        return 1;
    }
    if (a == b) {
        return 0;
    }
    const bool nanA = a != a;
    const bool nanB = b != b;
    return nanA == nanB ? 0 : (nanA ? 1 : -1);
}

// Day serial of a date (days since 1899-12-30, time of day as the fraction).
double DateSerial(const QVariant& dateOrDateTime);

}  // namespace AFCoreDatabase
