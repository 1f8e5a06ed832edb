// The demo system's data: two clients, their users and authorizations, and
// deterministic rows for every table (a fixed pseudo-random sequence, no
// clock, no randomness from outside).
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "cluster_store.h"
#include "code_page.h"
#include "demo_parts.h"
#include "dictionary.h"
#include "field_types.h"
#include "open_sql.h"
#include "password_hash.h"
#include "system_schema.h"

namespace r3sim::demo {

namespace {

using abap::SqlValue;

SqlValue T(std::string text) { return SqlValue::OfText(std::move(text)); }
SqlValue I(long long n) { return SqlValue::OfInteger(n); }
SqlValue D(std::string decimal) { return SqlValue::OfDecimal(std::move(decimal)); }

// splitmix64: the same numbers on every machine.
class Sequence {
 public:
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_ = 20240101;
};

// Inserts rows into one table, converting each value to its field's type.
class Inserter {
 public:
  Inserter(Database& db, const std::string& table) : structure_(*ReadStructure(db, table)), insert_(Prepare(db)) {}

  void Row(const std::vector<SqlValue>& values) {
    insert_.Reset();
    for (size_t i = 0; i < structure_.fields.size(); ++i) {
      SqlValue v = i < values.size() ? values[i] : SqlValue{};
      BindValue(insert_, static_cast<int>(i + 1), ConvertForField(structure_.fields[i], v));
    }
    insert_.Step();
  }

 private:
  Statement Prepare(Database& db) {
    std::string marks;
    for (size_t i = 0; i < structure_.fields.size(); ++i) marks += i ? ", ?" : "?";
    return db.Prepare("INSERT INTO " + QuoteIdentifier(structure_.name) + " VALUES (" + marks + ")");
  }
  abap::DictStructure structure_;
  Statement insert_;
};

std::string Digits(long long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<size_t>(width) > s.size() ? static_cast<size_t>(width) - s.size() : 0, '0') + s;
}

// Gregorian date of a day count from 1970-01-01, as YYYYMMDD.
std::string Date(long long days) {
  days += 719468;
  long long era = days / 146097;
  long long doe = days - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  return Digits(y + (m <= 2), 4) + Digits(m, 2) + Digits(d, 2);
}

std::string Amount(long long cents) {
  std::string sign = cents < 0 ? "-" : "";
  long long a = cents < 0 ? -cents : cents;
  return sign + std::to_string(a / 100) + "." + Digits(a % 100, 2);
}

struct Product {
  const char* english;
  const char* german;
  const char* unit;
};

const Product kProducts[] = {
    {"Hex bolt", "Sechskantschraube", "ST"},   {"Gauge", "Maß", "ST"},
    {"Ball bearing", "Kugellager", "ST"},      {"Hydraulic pump", "Hydraulikpumpe", "ST"},
    {"Control valve", "Regelventil", "ST"},    {"Gear wheel", "Zahnrad", "ST"},
    {"Drive shaft", "Antriebswelle", "ST"},    {"Copper cable", "Kupferkabel", "M"},
    {"Steel sheet", "Stahlblech", "KG"},       {"Housing seal", "Dichtung für Gehäuse", "ST"},
    {"Lubricating oil", "Schmieröl", "L"},    {"Coolant", "Kühlmittel", "L"},
};
const char* const kSizes[] = {"M6", "M8", "M10", "12 mm", "25 mm", "40 mm", "small", "large"};
const char* const kCities[][3] = {{"Hamburg", "20095", "DE"}, {"München", "80331", "DE"}, {"Wien", "1010", "AT"},
                                  {"Zürich", "8001", "CH"},  {"London", "EC1A", "GB"},    {"Chicago", "60601", "US"},
                                  {"Lyon", "69001", "FR"}};
const char* const kCompanies[] = {"Becker Maschinenbau", "Nordwind Logistik", "Alpen Metall", "Harbor Supplies",
                                  "Lakeside Tools",      "Rhein Elektro",     "Summit Industrial"};
const char* const kCurrencies[] = {"EUR", "EUR", "EUR", "CHF", "GBP", "USD", "EUR"};

struct ClientPlan {
  const char* client;
  int materials, customers, orders;
};

void FillClient(Database& db, const ClientPlan& plan, Sequence& seq) {
  std::string c = plan.client;
  Inserter mara(db, "MARA"), makt(db, "MAKT"), kna1(db, "KNA1"), vbak(db, "VBAK"), vbap(db, "VBAP");
  Inserter plants(db, "T001W");
  const char* const plantRows[][4] = {{"1000", "Hamburg plant", "Hamburg", "DE"},
                                      {"1100", "Munich plant", "München", "DE"},
                                      {"2000", "Vienna branch", "Wien", "AT"},
                                      {"3000", "Chicago plant", "Chicago", "US"}};
  for (const auto& p : plantRows) plants.Row({T(c), T(p[0]), T(p[1]), T(p[2]), T(p[3])});

  const int productCount = static_cast<int>(sizeof kProducts / sizeof kProducts[0]);
  std::vector<std::string> units;
  for (int m = 0; m < plan.materials; ++m) {
    const Product& p = kProducts[m % productCount];
    const char* size = kSizes[(m / productCount) % 8];
    std::string matnr = "MAT-" + Digits(m + 1, 6);
    long long gross = 50 + seq.Below(500000);
    mara.Row({T(c), T(matnr), T(Date(18000 + seq.Below(3000))), T(m % 5 == 0 ? "HALB" : "FERT"),
              T("G" + Digits(m % productCount + 1, 3)), T(p.unit), D(std::to_string(gross / 1000) + "." + Digits(gross % 1000, 3)),
              D(std::to_string(gross * 9 / 10000) + "." + Digits(gross * 9 / 10 % 1000, 3)), T("KG")});
    makt.Row({T(c), T(matnr), T("D"), T(std::string(p.german) + " " + size)});
    // A few materials have no English text.
    if (m % 7 != 6) makt.Row({T(c), T(matnr), T("E"), T(std::string(p.english) + " " + size)});
    units.push_back(p.unit);
  }
  for (int k = 0; k < plan.customers; ++k) {
    const auto& city = kCities[k % 7];
    kna1.Row({T(c), T(Digits(100000 + k, 10)), T(std::string(kCompanies[(k * 3) % 7]) + " " + std::to_string(k / 7 + 1)),
              T(city[0]), T(city[1]), T(city[2])});
  }
  for (int o = 0; o < plan.orders; ++o) {
    std::string vbeln = Digits(5000000 + o, 10);
    int customer = seq.Below(plan.customers);
    const char* currency = kCurrencies[customer % 7];
    int items = 1 + seq.Below(5);
    long long total = 0;
    std::vector<std::vector<SqlValue>> lines;
    for (int i = 0; i < items; ++i) {
      int m = seq.Below(plan.materials);
      long long quantity = 1 + seq.Below(250);
      long long price = 100 + seq.Below(250000);
      long long value = quantity * price;
      if (o % 97 == 13 && i == 0) value = -value;  // a credit memo line
      total += value;
      lines.push_back({T(c), T(vbeln), T(Digits((i + 1) * 10, 6)), T("MAT-" + Digits(m + 1, 6)),
                       T(plantRows[seq.Below(4)][0]), D(std::to_string(quantity) + ".000"), T(units[static_cast<size_t>(m)]),
                       D(Amount(value)), T(currency)});
    }
    long long seconds = seq.Below(86400);
    vbak.Row({T(c), T(vbeln), T(Date(19000 + o % 1500)),
              T(Digits(seconds / 3600, 2) + Digits(seconds / 60 % 60, 2) + Digits(seconds % 60, 2)),
              T(o % 11 == 0 ? "RE" : "TA"), T(Digits(100000 + customer, 10)), D(Amount(total)), T(currency)});
    for (const auto& line : lines) vbap.Row(line);
  }
}

// The currencies of the orders; amounts of those in TCURX (JPY without
// decimals, KWD with three) are stored as a real system stores them: in
// the two-decimal CURR field shifted by the difference, so that 14,940 JPY
// are stored as 149.40 and 24.690 KWD as 246.90.
void FillCurrencies(Database& db, const std::string& c) {
  Inserter codes(db, "TCURC");
  const char* const currencies[][3] = {{"CHF", "CHF", "756"}, {"EUR", "EUR", "978"}, {"GBP", "GBP", "826"},
                                       {"JPY", "JPY", "392"}, {"KWD", "KWD", "414"}, {"USD", "USD", "840"}};
  for (const auto& currency : currencies) codes.Row({T(c), T(currency[0]), T(currency[1]), T(currency[2])});
}

void FillCurrencyDecimals(Database& db) {
  Inserter decimals(db, "TCURX");
  decimals.Row({T("JPY"), I(0)});
  decimals.Row({T("KWD"), I(3)});
}

// Two orders in the currencies without two decimals, beside the generated
// ones: 139,940 JPY and 31.815 KWD.
void FillOrdersInOtherDecimals(Database& db, const std::string& c) {
  Inserter vbak(db, "VBAK"), vbap(db, "VBAP");
  vbak.Row({T(c), T("0009000001"), T("20240311"), T("101500"), T("TA"), T("0000100004"), D("1399.40"), T("JPY")});
  vbap.Row({T(c), T("0009000001"), T("000010"), T("MAT-000001"), T("1000"), D("3.000"), T("ST"), D("149.40"),
            T("JPY")});
  vbap.Row({T(c), T("0009000001"), T("000020"), T("MAT-000004"), T("1000"), D("1.000"), T("ST"), D("1250.00"),
            T("JPY")});
  vbak.Row({T(c), T("0009000002"), T("20240312"), T("141000"), T("TA"), T("0000100006"), D("318.15"), T("KWD")});
  vbap.Row({T(c), T("0009000002"), T("000010"), T("MAT-000002"), T("2000"), D("2.000"), T("ST"), D("246.90"),
            T("KWD")});
  vbap.Row({T(c), T("0009000002"), T("000020"), T("MAT-000011"), T("2000"), D("5.000"), T("L"), D("71.25"),
            T("KWD")});
}

void FillTypes(Database& db, const std::string& c) {
  Inserter types(db, "ZKVR_TYPES");
  types.Row({T(c), T("0001")});  // every field initial
  types.Row({T(c), T("0002"), T("negative"), T("00000001"), T("19000101"), T("000001"), D("-9876543.21"),
             I(-123456), SqlValue::OfReal(-0.5), SqlValue::OfRaw("80000001"), I(1), I(-1)});
  types.Row({T(c), T("0003"), T("0"), T("00000000"), T("20000229"), T("000000"), D("0.00"), I(0),
             SqlValue::OfReal(0.0), SqlValue::OfRaw("00000000"), I(0), I(0)});
  types.Row({T(c), T("0004"), T("ZZZZZZZZZZ"), T("99999999"), T("99991231"), T("235959"), D("9999999999999.99"),
             I(2147483647), SqlValue::OfReal(std::numeric_limits<double>::max()), SqlValue::OfRaw("FFFFFFFF"), I(255),
             I(32767)});
  types.Row({T(c), T("0005"), T("it's: 50%;"), T("00012345"), T("19991231"), T("120000"), D("-9999999999999.99"),
             I(-2147483647 - 1), SqlValue::OfReal(-std::numeric_limits<double>::max()), SqlValue::OfRaw("0A0B0C0D"), I(127),
             I(-32768)});
  types.Row({T(c), T("0006"), T(" lead"), T("00000042"), T("20240615"), T("083000"), D("1234.50"), I(42),
             SqlValue::OfReal(3.14159265358979), SqlValue::OfRaw("DEADBEEF"), I(42), I(1000)});

  Inserter texts(db, "ZKVR_LTEXT");
  const int lengths[] = {300, 1500, 5000};
  for (int i = 0; i < 3; ++i) {
    // Lengths count characters; the German letters are one character each.
    std::string text;
    for (int n = 0, characters = 0; characters < lengths[i]; ++n) {
      const std::string line = "Line " + std::to_string(n + 1) + " of a long text: values 1:2, 'quoted', Gr\u00f6\u00dfe \u00fcber Ma\u00df. ";
      text += line;
      characters += static_cast<int>(line.size()) - 4;  // four letters of two bytes each
    }
    text = Utf8Prefix(text, static_cast<size_t>(lengths[i] - 1)) + "#";  // the last character is visible
    texts.Row({T(c), T(Digits(i + 1, 4)), I(lengths[i]), T(text)});
  }
}

void FillPoolAndCluster(Database& db, const std::string& c) {
  Inserter units(db, "ZKVR_UNITT");
  const char* const rows[][3] = {{"E", "KG", "kg"}, {"E", "L", "litre"}, {"E", "M", "metre"}, {"E", "ST", "piece"},
                                 {"D", "KG", "kg"}, {"D", "L", "Liter"}, {"D", "M", "Meter"}, {"D", "ST", "Stueck"}};
  for (const auto& r : rows) units.Row({T(c), T(r[0]), T(r[1]), T(r[2])});

  Inserter bseg(db, "BSEG");
  for (int d = 0; d < 6; ++d) {
    std::string belnr = Digits(100000000 + d, 10);
    long long amount = 10000 + d * 12345;
    bseg.Row({T(c), T("1000"), T(belnr), T("2024"), T("001"), T("S"), D(Amount(amount)), T("EUR"), T("")});
    bseg.Row({T(c), T("1000"), T(belnr), T("2024"), T("002"), T("H"), D(Amount(amount)), T("EUR"),
              T(Digits(100000 + d, 10))});
  }
}

void FillClusters(Database& db, const std::string& c, int employees) {
  std::optional<abap::DictStructure> dbtab = ReadStructure(db, "ZKVRINDX");
  std::optional<abap::DictStructure> header = ReadStructure(db, "ZPAY_HEADER");
  std::optional<abap::DictStructure> result = ReadStructure(db, "ZPAY_RESULT");
  const char* const wageTypes[][2] = {{"1000", "Basic pay"}, {"2000", "Overtime"}, {"3000", "Bonus"},
                                      {"/101", "Total gross"}, {"/560", "Net pay"}};
  for (int e = 0; e < employees; ++e) {
    std::string pernr = Digits(1001 + e, 8);
    for (int run = 1; run <= 2; ++run) {
      std::string seqnr = Digits(run, 5);
      std::string currency = e % 4 == 3 ? "CHF" : "EUR";
      std::string begda = run == 1 ? "20240101" : "20240201";
      std::string endda = run == 1 ? "20240131" : "20240229";
      ClusterPieceData head{"HEADER", 'S', {header->fields, {{T(pernr), T("D1"), T(begda), T(endda), T(currency), T("A")}}}};
      ClusterPieceData lines{"RT", 'T', {result->fields, {}}};
      long long gross = 0;
      for (int w = 0; w < 3 + e % 2; ++w) {
        long long cents = 250000 + e * 1111 + w * 20000 + run * 7;
        gross += cents;
        lines.piece.rows.push_back({T(wageTypes[w][0]), D(Amount(cents)), T(currency), D(w == 1 ? "12.50" : "0.00"),
                                    T(wageTypes[w][1])});
      }
      lines.piece.rows.push_back({T("/101"), D(Amount(gross)), T(currency), D("0.00"), T(wageTypes[3][1])});
      lines.piece.rows.push_back({T("/560"), D(Amount(gross * 62 / 100)), T(currency), D("0.00"), T(wageTypes[4][1])});
      abap::DictField waers = header->fields[4];
      ClusterPieceData money{"CURRENCY", 'B', {{waers}, {{T(currency)}}}};
      abap::DictField note = MakeField("NOTE", "CHAR", 30);
      ClusterPieceData remark{"NOTE", 'B', {{note}, {{T(run == 1 ? "Regular run" : "Regular run, corrected")}}}};
      WriteCluster(db, *dbtab, c, "PY", pernr + seqnr, {head, lines, money, remark});
    }
  }
}

void FillClusterDirectory(Database& db) {
  db.Exec(
      "INSERT INTO ZCLUSTDATA (DISPNAME, DBNAME, RELID, PIECENAME, PIECECLASS, REFTAB, REFFIELD, INTTYPE, INTLEN) "
      "VALUES ('PAYROLL_RESULTS', 'ZKVRINDX', 'PY', 'RT', 'T', 'ZPAY_RESULT', '', '', '000000'),"
      "('PAYROLL_HEADER', 'ZKVRINDX', 'PY', 'HEADER', 'S', 'ZPAY_HEADER', '', '', '000000'),"
      "('PAYROLL_CURRENCY', 'ZKVRINDX', 'PY', 'CURRENCY', 'B', 'ZPAY_HEADER', 'WAERS', '', '000000'),"
      "('PAYROLL_NOTE', 'ZKVRINDX', 'PY', 'NOTE', 'B', '', '', 'C', '000030');"
      "INSERT INTO ZCLUSTKEY (DBNAME, RELID, KEYNUM, KEYNAME, REFTABNAME, FIELDNAME, INTTYPE, INTLEN) "
      "VALUES ('ZKVRINDX', 'PY', '01', 'PERNR', 'ZPAY_HEADER', 'PERNR', '', '000000'),"
      "('ZKVRINDX', 'PY', '02', 'SEQNR', '', '', 'N', '000005');");
}

void AddUser(Database& db, const std::string& client, const std::string& user, const std::string& password,
             const std::vector<std::string>& groups, const std::string& activity) {
  StoreUser(db, client, user, HashPassword(password, DerivedSalt("r3sim demo " + client + " " + user)));
  Statement g = db.Prepare("INSERT INTO SIM_TABU_DIS (MANDT, BNAME, DICBERCLS, ACTVT) VALUES (?, ?, ?, ?)");
  for (const std::string& group : groups) {
    g.Reset();
    g.BindText(1, client);
    g.BindText(2, user);
    g.BindText(3, group);
    g.BindText(4, activity);
    g.Step();
  }
}

}  // namespace

void FillData(Database& db, int scale) {
  db.Exec("INSERT INTO SIM_CLIENTS (MANDT, MTEXT) VALUES ('100', 'Demo company'), ('200', 'Test client')");
  AddUser(db, "100", "DEMO", "demo", {"*"}, "*");
  AddUser(db, "100", "LIMITED", "limited", {"MA", "VC", "&NC&"}, "03");
  AddUser(db, "200", "DEMO", "demo", {"*"}, "*");
  db.Exec("INSERT INTO SIM_TABSEC_DENY (MANDT, BNAME, TABNAME) VALUES ('100', 'LIMITED', 'MAKT')");

  Sequence seq;
  FillClient(db, {"100", 40 * scale, 20 * scale, 100 * scale}, seq);
  FillClient(db, {"200", 12, 5, 10}, seq);
  FillOrdersInOtherDecimals(db, "100");
  FillCurrencies(db, "100");
  FillCurrencies(db, "200");
  FillCurrencyDecimals(db);
  FillTypes(db, "100");
  FillTypes(db, "200");
  FillPoolAndCluster(db, "100");
  FillClusterDirectory(db);
  FillClusters(db, "100", 12);
  FillClusters(db, "200", 3);
}

}  // namespace r3sim::demo
