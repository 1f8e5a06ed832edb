// The dictionary's data types and how a field of each is stored in SQLite
// and handed to the ABAP runtime.
//
// Storage per ABAP type: C N D T g as TEXT (C without trailing blanks, N
// with its leading zeros, D as YYYYMMDD, T as HHMMSS), I b s as INTEGER,
// F as REAL, P as TEXT in canonical decimal form ("-12.50" for 2 decimals,
// compared numerically through the SAPDEC collation), X as BLOB.
#pragma once

#include <string>
#include <string_view>

#include "abap/system_services.h"

namespace r3sim {

// A field built from its dictionary data type (CHAR, NUMC, DEC, ...): fills
// inttype and intlen as a non-Unicode system does. Throws std::invalid_argument
// for a data type the stand-in does not know.
abap::DictField MakeField(std::string name, std::string datatype, int leng, int decimals = 0,
                          std::string rollname = "", bool key = false);

// Byte alignment of a field of that ABAP type inside a structure.
int FieldAlignment(char inttype);

// SQL column declaration of a field: type, NOT NULL and its initial value.
std::string SqlColumnDeclaration(const abap::DictField& field);

// The field's initial value as ABAP defines it, in SqlValue form.
abap::SqlValue InitialValue(const abap::DictField& field);

// Converts a value to the form the column stores, following ABAP's
// conversion rules; throws abap::SystemFailure when the value cannot be
// converted (CONVT_NO_NUMBER and the like).
abap::SqlValue ConvertForField(const abap::DictField& field, const abap::SqlValue& value);

// Canonical decimal text with exactly `decimals` digits after the point,
// rounded half away from zero; throws abap::SystemFailure for a malformed
// number.
std::string CanonicalDecimal(std::string_view text, int decimals);

// Numeric comparison of two decimal texts (-1, 0, 1); texts that are not
// numbers compare as zero.
int CompareDecimalText(std::string_view a, std::string_view b);

std::string HexToBytes(std::string_view hex);
std::string BytesToHex(std::string_view bytes);

// Removes trailing blanks: how CHAR values are stored and compared.
std::string TrimRight(std::string_view text);

// The text with ASCII letters in upper case: how names are compared.
std::string UpperCase(std::string text);

}  // namespace r3sim
