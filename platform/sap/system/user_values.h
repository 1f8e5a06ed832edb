// Values as a user writes them in a file of rows, checked against a field's
// type and length and turned into the form the system stores: dates
// YYYYMMDD or YYYY-MM-DD, times HHMMSS or HH:MM:SS, numbers with a point
// and an optional sign in front, texts in UTF-8 within the logon code page.
// Nothing is cut or rounded: a value that does not fit is refused.
#pragma once

#include <string>
#include <string_view>

#include "abap/system_services.h"

namespace r3sim {

// Fills value with the stored form of text for field; an empty text is the
// field's initial value. Returns false with problem saying why the value
// does not fit.
bool ParseUserValue(const abap::DictField& field, std::string_view text, abap::SqlValue& value,
                    std::string& problem);

}  // namespace r3sim
