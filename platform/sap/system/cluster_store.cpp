// Encoding, writing and importing ABAP data clusters.
#include "cluster_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "field_types.h"
#include "open_sql.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::DictStructure;
using abap::SqlValue;
using abap::SystemFailure;

constexpr char kMagic[] = "R3SIMCL1";
constexpr size_t kMagicLength = 8;

class Writer {
 public:
  void U8(uint8_t v) { out_ += static_cast<char>(v); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void I64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out_ += static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_++])) << (8 * i);
    return v;
  }
  int64_t I64() {
    Need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_++])) << (8 * i);
    return static_cast<int64_t>(v);
  }
  std::string Str() {
    uint32_t n = U32();
    Need(n);
    std::string s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  // A count of items that each take at least one byte: more than the bytes
  // left means the data is broken, not that memory should be reserved.
  uint32_t Count() {
    uint32_t n = U32();
    if (n > bytes_.size() - pos_) Broken();
    return n;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  [[noreturn]] static void Broken() { throw SystemFailure{"IMPORT_FORMAT_ERROR: the cluster data is damaged"}; }

 private:
  void Need(size_t n) const {
    if (bytes_.size() - pos_ < n) Broken();
  }
  const std::string& bytes_;
  size_t pos_ = 0;
};

const DictField* FindField(const DictStructure& s, const std::string& name) {
  for (const DictField& f : s.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace

std::string EncodeCluster(const std::vector<ClusterPieceData>& pieces) {
  Writer w;
  w.Bytes().append(kMagic, kMagicLength);
  w.U32(static_cast<uint32_t>(pieces.size()));
  for (const ClusterPieceData& p : pieces) {
    w.Str(p.name);
    w.U8(static_cast<uint8_t>(p.pieceClass));
    w.U32(static_cast<uint32_t>(p.piece.fields.size()));
    for (const DictField& f : p.piece.fields) {
      w.Str(f.name);
      w.U8(static_cast<uint8_t>(f.inttype));
      w.U32(static_cast<uint32_t>(f.intlen));
      w.U32(static_cast<uint32_t>(f.leng));
      w.U32(static_cast<uint32_t>(f.decimals));
      w.Str(f.datatype);
    }
    w.U32(static_cast<uint32_t>(p.piece.rows.size()));
    for (const std::vector<SqlValue>& row : p.piece.rows) {
      if (row.size() != p.piece.fields.size()) throw SystemFailure{"EXPORT: a line of piece " + p.name + " does not match its fields"};
      for (size_t i = 0; i < row.size(); ++i) {
        SqlValue v = ConvertForField(p.piece.fields[i], row[i]);
        w.U8(static_cast<uint8_t>(v.kind));
        switch (v.kind) {
          case SqlValue::Kind::Integer: w.I64(v.integer); break;
          case SqlValue::Kind::Real: {
            int64_t bits;
            std::memcpy(&bits, &v.real, sizeof bits);
            w.I64(bits);
            break;
          }
          case SqlValue::Kind::Null: break;
          default: w.Str(v.text);
        }
      }
    }
  }
  return w.Bytes();
}

std::vector<ClusterPieceData> DecodeCluster(const std::string& bytes) {
  if (bytes.size() < kMagicLength || bytes.compare(0, kMagicLength, kMagic) != 0) Reader::Broken();
  std::string rest = bytes.substr(kMagicLength);
  Reader r(rest);
  std::vector<ClusterPieceData> pieces(r.Count());
  for (ClusterPieceData& p : pieces) {
    p.name = r.Str();
    p.pieceClass = static_cast<char>(r.U8());
    p.piece.fields.resize(r.Count());
    for (DictField& f : p.piece.fields) {
      f.name = r.Str();
      f.inttype = static_cast<char>(r.U8());
      f.intlen = static_cast<int>(r.U32());
      f.leng = static_cast<int>(r.U32());
      f.decimals = static_cast<int>(r.U32());
      f.datatype = r.Str();
    }
    uint32_t rows = r.Count();
    for (uint32_t i = 0; i < rows; ++i) {
      std::vector<SqlValue> row;
      for (size_t c = 0; c < p.piece.fields.size(); ++c) {
        SqlValue v;
        uint8_t kind = r.U8();
        if (kind > static_cast<uint8_t>(SqlValue::Kind::Raw)) Reader::Broken();
        v.kind = static_cast<SqlValue::Kind>(kind);
        switch (v.kind) {
          case SqlValue::Kind::Integer: v.integer = r.I64(); break;
          case SqlValue::Kind::Real: {
            int64_t bits = r.I64();
            std::memcpy(&v.real, &bits, sizeof bits);
            break;
          }
          case SqlValue::Kind::Null: break;
          default: v.text = r.Str();
        }
        row.push_back(std::move(v));
      }
      p.piece.rows.push_back(std::move(row));
    }
  }
  if (!r.AtEnd()) Reader::Broken();
  return pieces;
}

void CheckClusterTable(const DictStructure& dbtab) {
  for (const char* name : {"RELID", "SRTFD", "SRTF2", "CLUSTR", "CLUSTD"}) {
    if (!FindField(dbtab, name)) {
      throw SystemFailure{"IMPORT: " + dbtab.name + " is not a cluster database table (no field " + name + ")"};
    }
  }
  if (dbtab.tabclass != "TRANSP") throw SystemFailure{"IMPORT: " + dbtab.name + " is not a transparent table"};
}

std::string ClusterKey(const DictStructure& dbtab, const std::string& key) {
  const DictField* srtfd = FindField(dbtab, "SRTFD");
  size_t length = srtfd && srtfd->leng > 0 ? static_cast<size_t>(srtfd->leng) : key.size();
  return TrimRight(key.substr(0, std::min(length, key.size())));
}

namespace {

// WHERE text and parameters selecting one cluster's lines.
std::string ClusterCondition(const DictStructure& dbtab, const std::string& client, const std::string& area,
                             const std::string& key, std::vector<SqlValue>& parameters) {
  std::string where = "\"RELID\" = ? AND \"SRTFD\" = ?";
  if (dbtab.clientDependent) {
    where = QuoteIdentifier(dbtab.fields.front().name) + " = ? AND " + where;
    parameters.push_back(SqlValue::OfText(client));
  }
  parameters.push_back(SqlValue::OfText(TrimRight(area)));
  parameters.push_back(SqlValue::OfText(ClusterKey(dbtab, key)));
  return where;
}

}  // namespace

void WriteCluster(Database& db, const DictStructure& dbtab, const std::string& client, const std::string& area,
                  const std::string& key, const std::vector<ClusterPieceData>& pieces) {
  CheckClusterTable(dbtab);
  std::string bytes = EncodeCluster(pieces);
  const DictField* clustd = FindField(dbtab, "CLUSTD");
  size_t lineLength = clustd->intlen > 0 ? static_cast<size_t>(clustd->intlen) : 2886;

  std::vector<SqlValue> parameters;
  std::string where = ClusterCondition(dbtab, client, area, key, parameters);
  Statement erase = db.Prepare("DELETE FROM " + QuoteIdentifier(dbtab.name) + " WHERE " + where);
  for (size_t i = 0; i < parameters.size(); ++i) BindValue(erase, static_cast<int>(i + 1), parameters[i]);
  erase.Step();

  std::string columns = "\"RELID\", \"SRTFD\", \"SRTF2\", \"CLUSTR\", \"CLUSTD\"";
  std::string marks = "?, ?, ?, ?, ?";
  if (dbtab.clientDependent) {
    columns = QuoteIdentifier(dbtab.fields.front().name) + ", " + columns;
    marks += ", ?";
  }
  Statement insert = db.Prepare("INSERT INTO " + QuoteIdentifier(dbtab.name) + " (" + columns + ") VALUES (" +
                                marks + ")");
  int line = 0;
  for (size_t offset = 0; offset < bytes.size(); offset += lineLength, ++line) {
    std::string chunk = bytes.substr(offset, lineLength);
    insert.Reset();
    int i = 1;
    if (dbtab.clientDependent) insert.BindText(i++, client);
    insert.BindText(i++, TrimRight(area));
    insert.BindText(i++, ClusterKey(dbtab, key));
    insert.BindInt(i++, line);
    insert.BindInt(i++, static_cast<long long>(chunk.size()));
    insert.BindBlob(i++, chunk);
    insert.Step();
  }
}

bool ClusterExists(Database& db, const DictStructure& dbtab, const std::string& client, const std::string& area,
                   const std::string& key) {
  CheckClusterTable(dbtab);
  std::vector<SqlValue> parameters;
  std::string where = ClusterCondition(dbtab, client, area, key, parameters);
  Statement select = db.Prepare("SELECT 1 FROM " + QuoteIdentifier(dbtab.name) + " WHERE " + where + " LIMIT 1");
  for (size_t i = 0; i < parameters.size(); ++i) BindValue(select, static_cast<int>(i + 1), parameters[i]);
  return select.Step();
}

std::optional<abap::ClusterPiece> ReadClusterPiece(Database& db, const DictStructure& dbtab, const std::string& client,
                                                   const std::string& area, const std::string& key,
                                                   const std::string& piece) {
  CheckClusterTable(dbtab);
  std::vector<SqlValue> parameters;
  std::string where = ClusterCondition(dbtab, client, area, key, parameters);
  Statement select = db.Prepare("SELECT \"CLUSTR\", \"CLUSTD\" FROM " + QuoteIdentifier(dbtab.name) + " WHERE " +
                                where + " ORDER BY \"SRTF2\"");
  for (size_t i = 0; i < parameters.size(); ++i) BindValue(select, static_cast<int>(i + 1), parameters[i]);
  std::string bytes;
  bool found = false;
  while (select.Step()) {
    found = true;
    std::string chunk = select.Blob(1);
    long long used = select.Int(0);
    if (used >= 0 && static_cast<size_t>(used) < chunk.size()) chunk.resize(static_cast<size_t>(used));
    bytes += chunk;
  }
  if (!found) return std::nullopt;
  for (ClusterPieceData& p : DecodeCluster(bytes)) {
    if (p.name == piece) return std::move(p.piece);
  }
  return std::nullopt;
}

}  // namespace r3sim
