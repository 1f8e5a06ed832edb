// The seam between the ABAP runtime and the system it runs on.
//
// The interpreter knows the language; everything that touches the system
// database (Open SQL, the dictionary, authorizations, data clusters, function
// modules) goes through SystemServices. The runtime turns its statements into
// the neutral descriptions below, with every host variable already read into
// a SqlValue, so that the database layer never sees ABAP source text and
// never pastes a value into SQL.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace abap {

// Who runs the program: the logon of the RFC connection.
struct Session {
  std::string client;    // sy-mandt, 3 characters
  std::string user;      // sy-uname
  std::string language;  // sy-langu, 1 character
};

// One field of a dictionary table or structure, as DD03L and DFIES know it.
struct DictField {
  std::string name;       // FIELDNAME
  char inttype = 'C';     // ABAP type: C N D T I P F X b s (g for a string)
  int intlen = 0;         // internal length in bytes (P: bytes, I: 4, F: 8, b: 1, s: 2)
  int leng = 0;           // length in characters or digits (DD03L LENG)
  int decimals = 0;       // DECIMALS
  std::string datatype;   // dictionary type: CHAR CLNT NUMC DATS TIMS INT4 DEC CURR QUAN CUKY LANG FLTP RAW INT1 INT2 LCHR ...
  std::string rollname;   // data element
  bool keyflag = false;
};

// A table, view or structure of the active dictionary.
struct DictStructure {
  std::string name;
  std::string tabclass;   // TRANSP CLUSTER POOL VIEW INTTAB
  std::vector<DictField> fields;
  bool clientDependent = false;  // first field has data type CLNT
};

// A value crossing the seam, in the form of its ABAP type. Character
// fields (C N D T, flat character structures) travel as Text without their
// trailing blanks; I b s as Integer; P as Decimal; F as Real; X as Raw.
// Rows coming back are converted into their targets with ABAP's rules.
struct SqlValue {
  enum class Kind { Null, Text, Integer, Real, Decimal, Raw };
  Kind kind = Kind::Null;
  std::string text;       // Text; Decimal as "-123.45"; Raw as upper-case hex
  long long integer = 0;  // Integer
  double real = 0.0;      // Real

  static SqlValue OfText(std::string t) { SqlValue v; v.kind = Kind::Text; v.text = std::move(t); return v; }
  static SqlValue OfInteger(long long i) { SqlValue v; v.kind = Kind::Integer; v.integer = i; return v; }
  static SqlValue OfReal(double r) { SqlValue v; v.kind = Kind::Real; v.real = r; return v; }
  static SqlValue OfDecimal(std::string d) { SqlValue v; v.kind = Kind::Decimal; v.text = std::move(d); return v; }
  static SqlValue OfRaw(std::string hex) { SqlValue v; v.kind = Kind::Raw; v.text = std::move(hex); return v; }
};

// A WHERE condition tree. Leaves compare a column with a value.
struct SqlCondition {
  enum class Kind { Compare, Like, NotLike, And, Or, Not };
  Kind kind = Kind::Compare;
  std::string column;   // leaves: upper-case field name
  std::string op;       // Compare: "=" "<>" "<" ">" "<=" ">=" (EQ NE LT GT LE GE normalised)
  SqlValue value;       // leaves: the host value or literal; Like: the SAP pattern with % and _
  std::string escape;   // Like, NotLike: the one escape character of ESCAPE; empty without ESCAPE
  std::vector<SqlCondition> children;  // And, Or (two or more), Not (one)
};

// One Open SQL SELECT as the runtime understood it.
struct SelectQuery {
  std::string table;                 // upper case
  bool single = false;               // SELECT SINGLE
  bool distinct = false;
  bool countStar = false;            // COUNT(*): one row, one Integer column
  std::vector<std::string> columns;  // upper case; empty means *
  std::optional<SqlCondition> where;
  std::vector<std::string> orderBy;  // upper case; empty means no ORDER BY
  bool orderByPrimaryKey = false;
  long long upTo = 0;                // UP TO n ROWS; 0 means no limit
};

// Rows of a SELECT, one at a time, columns in the order of the query (or of
// the dictionary for *).
class SqlCursor {
 public:
  virtual ~SqlCursor() = default;
  virtual const std::vector<DictField>& Columns() const = 0;
  // Fills row and returns true, or returns false after the last row.
  virtual bool Next(std::vector<SqlValue>& row) = 0;
};

// Raised by a service for a condition the program cannot catch: the runtime
// ends the run with a runtime error (short dump) carrying this message.
struct SystemFailure {
  std::string message;
};

// A function module called with CALL FUNCTION.
struct FunctionCall {
  std::string name;  // upper case
  std::vector<std::pair<std::string, SqlValue>> exporting;   // parameter name upper case
  // Structured and table parameters travel as DictStructure-shaped rows.
  struct TableParameter {
    std::string name;
    std::vector<DictField> fields;
    std::vector<std::vector<SqlValue>> rows;
  };
  std::vector<TableParameter> tables;
};

struct FunctionResult {
  std::string exception;  // upper case exception name, empty when none raised
  std::vector<std::pair<std::string, SqlValue>> importing;
  std::vector<FunctionCall::TableParameter> tables;  // tables handed back
};

// One piece of an ABAP data cluster, as IMPORT ... FROM DATABASE reads it.
struct ClusterPiece {
  std::vector<DictField> fields;              // layout of a line
  std::vector<std::vector<SqlValue>> rows;    // a table: all lines; a structure or field: one
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // Around one program run (compiling included): a system may read the
  // whole run in one transaction. Neither throws.
  virtual void BeginRun() {}
  virtual void EndRun() {}

  // The active dictionary: a table, view or structure; nullopt when unknown
  // or inactive.
  virtual std::optional<DictStructure> LookupStructure(const std::string& name) = 0;

  // Open SQL. Client handling happens here: a client-dependent table is read
  // in session.client only.
  virtual std::unique_ptr<SqlCursor> Select(const Session& session, const SelectQuery& query) = 0;

  // AUTHORITY-CHECK OBJECT object ID id1 FIELD v1 ...; returns sy-subrc.
  virtual int AuthorityCheck(const Session& session, const std::string& object,
                             const std::vector<std::pair<std::string, std::string>>& fields) = 0;

  // True when the function module exists (it is in TFDIR).
  virtual bool FunctionExists(const std::string& name) = 0;
  virtual FunctionResult CallFunction(const Session& session, const FunctionCall& call) = 0;

  // CALL 'C_DD_READ_FIELD': the DFIES entry of one field in a language;
  // nullopt when the table or field is unknown (sy-subrc 4).
  struct FieldText {
    DictField field;
    std::string fieldtext;
  };
  virtual std::optional<FieldText> ReadField(const std::string& table, const std::string& field,
                                             const std::string& language) = 0;

  // IMPORT ... FROM DATABASE dbtab(area) ID key: whether a cluster is
  // stored under the key (sy-subrc 0) or not (sy-subrc 4).
  virtual bool ClusterExists(const Session& session, const std::string& dbtab, const std::string& area,
                             const std::string& key) = 0;
  // One piece of that cluster; nullopt when the cluster or the piece does
  // not exist (the target stays unchanged).
  virtual std::optional<ClusterPiece> ImportPiece(const Session& session, const std::string& dbtab,
                                                  const std::string& area, const std::string& key,
                                                  const std::string& piece) = 0;
};

}  // namespace abap
