// ABAP's conversion rules: MOVE between elementary types, between flat
// character-like structures and fields, and the numeric view of a field.
#pragma once

#include <string>
#include <string_view>

#include "abap/decimal.h"
#include "abap/value.h"

namespace abap {

// dst = src with ABAP's conversion rules. Throws RuntimeError
// (CONVT_NO_NUMBER, CONVT_OVERFLOW, ...) when the value does not convert.
void Move(const Value& src, Value& dst);

// The calculation types of arithmetic.
enum class CalcKind { I, P, F };

struct Number {
  CalcKind kind = CalcKind::I;
  long long i = 0;
  Decimal p;
  double f = 0.0;
};

// The value of an elementary operand in calculation type kind.
Number ToNumber(const Value& v, CalcKind kind);
// The calculation type an operand contributes: F, P (also for C N string), I.
CalcKind OperandCalcKind(const Type& t);
// A temporary data object holding a number.
Value NumberValue(const Number& n);

Value TextLiteral(const std::string& text);   // type C, at least length 1
Value StringValue(const std::string& text);   // type string
Value IntegerValue(long long v);              // I, or P when outside 32 bits
Value PackedValue(const Decimal& d);          // P(16) with d's scale

// Days since 01.01.0001 of a valid yyyymmdd date (Julian calendar before
// 15.10.1582), or false; and back for 1 to 3652060.
bool DateToDays(const std::string& yyyymmdd, long long& days);
std::string DaysToDate(long long days);

// Bytes as upper-case hex digits, two a byte.
std::string Hex(const std::string& bytes);

// The text with ASCII letters in upper case.
std::string UpperCase(std::string text);

// One character of the logon code page (Latin-1) in upper or lower case:
// accented letters too ("\xE4" and "\xC4"); "\xDF" and "\xFF" have no upper
// case of their own and stay.
char Latin1Upper(char c);
char Latin1Lower(char c);

// Text without trailing blanks, and its length.
std::string RightTrimmed(const std::string& s);
size_t TrimmedLength(std::string_view s);
// How many characters at the start of s are c.
size_t LeadingRun(std::string_view s, char c);

}  // namespace abap
