// Encoding and checked decoding of the link protocol's messages.
#include "wire_protocol.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace rfcsim::wire {
namespace {

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

void PutText(std::string& out, const std::string& text) {
  if (text.size() > kMaxPayload) throw std::length_error("text too long for a frame");
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads fields from a body; once a read fails, every later one fails too.
class Reader {
 public:
  explicit Reader(const std::string& body) : body_(body) {}

  bool U32(std::uint32_t& value) {
    if (!ok_ || Left() < 4) return ok_ = false;
    value = GetU32(body_.data() + at_);
    at_ += 4;
    return true;
  }
  bool Byte(std::uint8_t& value) {
    if (!ok_ || Left() < 1) return ok_ = false;
    value = static_cast<std::uint8_t>(body_[at_++]);
    return true;
  }
  bool Raw(std::size_t length, std::string& text) {
    if (!ok_ || Left() < length) return ok_ = false;
    text.assign(body_, at_, length);
    at_ += length;
    return true;
  }
  bool Text(std::string& text) {
    std::uint32_t length = 0;
    return U32(length) && Raw(length, text);
  }
  // A count of elements that each take at least minSize bytes.
  bool Count(std::uint32_t& count, std::size_t minSize) {
    if (!U32(count)) return false;
    if (count > Left() / minSize) return ok_ = false;
    return true;
  }
  std::size_t Left() const { return body_.size() - at_; }
  // True when every read succeeded and the body is used up.
  bool Done() const { return ok_ && at_ == body_.size(); }

 private:
  const std::string& body_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

bool KnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(MessageType::Open) &&
         type <= static_cast<std::uint8_t>(MessageType::Ended);
}

void PutLines(std::string& out, const std::string& name, const std::string* first, std::size_t count) {
  PutText(out, name);
  PutU32(out, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) PutText(out, first[i]);
}

// Reads a table's name and lines and adds the lines to tables; a name in
// seen already (twice in one message) is refused.
bool GetLines(Reader& in, std::map<std::string, std::vector<std::string>>& tables,
              std::vector<std::string>& seen) {
  std::string name;
  std::uint32_t lineCount = 0;
  if (!in.Text(name) || !in.Count(lineCount, 4)) return false;
  if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;
  seen.push_back(name);
  std::vector<std::string>& lines = tables[name];
  std::size_t at = lines.size();
  lines.resize(at + lineCount);
  for (std::size_t i = at; i < lines.size(); ++i)
    if (!in.Text(lines[i])) return false;
  return true;
}

std::string CallReplyHead(const ModuleReply& reply) {
  std::string body;
  PutU32(body, static_cast<std::uint32_t>(reply.rc));
  PutText(body, reply.exception);
  PutText(body, reply.errorKey);
  PutText(body, reply.errorMessage);
  body.push_back(reply.linkClosed ? '\1' : '\0');
  PutU32(body, static_cast<std::uint32_t>(reply.tables.size()));
  return body;
}

}  // namespace

Message::~Message() { WipeSecret(body); }

std::string Frame(MessageType type, const std::string& body) {
  if (body.size() >= kMaxPayload) throw std::length_error("message too long for a frame");
  std::string frame;
  frame.reserve(5 + body.size());
  PutU32(frame, static_cast<std::uint32_t>(body.size() + 1));
  frame.push_back(static_cast<char>(type));
  frame += body;
  return frame;
}

FrameReceipt ReceiveFrame(const std::function<bool(char*, std::size_t)>& readExact, Message& message,
                          std::uint32_t maxPayload) {
  using Status = FrameReceipt::Status;
  FrameReceipt receipt;
  char header[5];
  if (!readExact(header, 4)) return receipt;
  receipt.announced = GetU32(header);
  if (receipt.announced == 0) return {Status::Malformed, 0};
  if (receipt.announced > maxPayload) return {Status::TooLarge, receipt.announced};
  if (!readExact(header + 4, 1)) return receipt;
  auto type = static_cast<std::uint8_t>(header[4]);
  if (!KnownType(type)) return {Status::Malformed, receipt.announced};
  WipeSecret(message.body);
  message.body.clear();
  const std::size_t size = receipt.announced - 1;
  while (message.body.size() < size) {
    std::size_t at = message.body.size();
    std::size_t piece = std::min(size - at, kReceivePiece);
    message.body.resize(at + piece);
    if (!readExact(message.body.data() + at, piece)) return receipt;
  }
  message.type = static_cast<MessageType>(type);
  receipt.status = Status::Complete;
  return receipt;
}

std::string EncodeOpen(const LogonRequest& logon) {
  // One allocation of the final size: a growing buffer would leave copies
  // of the password behind in the memory it gives back.
  std::string body;
  body.reserve(4 * 6 + logon.host.size() + logon.client.size() + logon.user.size() +
               logon.password.size() + logon.language.size());
  PutText(body, logon.host);
  PutU32(body, static_cast<std::uint32_t>(logon.systemNumber));
  PutText(body, logon.client);
  PutText(body, logon.user);
  PutText(body, logon.password);
  PutText(body, logon.language);
  return body;
}

bool DecodeOpen(const std::string& body, LogonRequest& logon) {
  Reader in(body);
  std::uint32_t systemNumber = 0;
  in.Text(logon.host);
  in.U32(systemNumber);
  in.Text(logon.client);
  in.Text(logon.user);
  in.Text(logon.password);
  in.Text(logon.language);
  logon.systemNumber = static_cast<int>(systemNumber);
  return in.Done();
}

std::string EncodeOpenReply(bool accepted, const OpenError& error) {
  std::string body(1, accepted ? '\1' : '\0');
  if (!accepted) {
    PutText(body, error.key);
    PutText(body, error.message);
  }
  return body;
}

bool DecodeOpenReply(const std::string& body, bool& accepted, OpenError& error) {
  Reader in(body);
  std::uint8_t flag = 0;
  if (!in.Byte(flag) || flag > 1) return false;
  accepted = flag == 1;
  if (!accepted) {
    in.Text(error.key);
    in.Text(error.message);
  }
  return in.Done();
}

std::string EncodeCall(const ModuleRequest& request) {
  std::string body;
  PutText(body, request.function);
  PutU32(body, static_cast<std::uint32_t>(request.tables.size()));
  for (const auto& [name, content] : request.tables) {
    PutText(body, name);
    PutU32(body, static_cast<std::uint32_t>(content.lineLength));
    PutU32(body, static_cast<std::uint32_t>(content.lines.size()));
    for (const std::string& line : content.lines) {
      if (line.size() != content.lineLength) throw std::logic_error("line of the wrong length");
      body += line;
    }
  }
  return body;
}

bool DecodeCall(const std::string& body, ModuleRequest& request) {
  Reader in(body);
  std::uint32_t tableCount = 0;
  if (!in.Text(request.function) || !in.Count(tableCount, 12)) return false;
  for (std::uint32_t t = 0; t < tableCount; ++t) {
    std::string name;
    std::uint32_t lineLength = 0, lineCount = 0;
    if (!in.Text(name) || !in.U32(lineLength) || !in.U32(lineCount)) return false;
    if (lineLength == 0 || request.tables.count(name) != 0) return false;
    if (lineCount > in.Left() / lineLength) return false;  // also keeps the product in range
    TableContent& content = request.tables[name];
    content.lineLength = lineLength;
    content.lines.resize(lineCount);
    for (std::string& line : content.lines) in.Raw(lineLength, line);
  }
  return in.Done();
}

bool SendCallReply(const ModuleReply& reply, const std::function<bool(const std::string&)>& send,
                   std::size_t partBytes) {
  std::string last = CallReplyHead(reply);
  for (const auto& [name, lines] : reply.tables) {
    // Lines from first on go into the next part, until it is full.
    std::size_t first = 0, bytes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::size_t size = 4 + lines[i].size();
      if (i > first && bytes + size > partBytes) {
        std::string part;
        part.reserve(8 + name.size() + bytes);
        PutLines(part, name, lines.data() + first, i - first);
        if (!send(Frame(MessageType::ReplyPart, part))) return false;
        first = i;
        bytes = 0;
      }
      bytes += size;
    }
    PutLines(last, name, lines.data() + first, lines.size() - first);
  }
  return send(Frame(MessageType::CallReply, last));
}

std::string EncodeCallReply(const ModuleReply& reply) {
  std::string body = CallReplyHead(reply);
  for (const auto& [name, lines] : reply.tables) PutLines(body, name, lines.data(), lines.size());
  return body;
}

bool DecodeReplyPart(const std::string& body, ModuleReply& reply) {
  Reader in(body);
  std::vector<std::string> seen;
  return GetLines(in, reply.tables, seen) && in.Done();
}

bool DecodeCallReply(const std::string& body, ModuleReply& reply) {
  Reader in(body);
  std::uint32_t rc = 0, tableCount = 0;
  std::uint8_t closed = 0;
  in.U32(rc);
  in.Text(reply.exception);
  in.Text(reply.errorKey);
  in.Text(reply.errorMessage);
  if (!in.Byte(closed) || closed > 1 || rc > RFC_SYS_EXCEPTION) return false;
  reply.rc = static_cast<RFC_RC>(rc);
  reply.linkClosed = closed == 1;
  if (!in.Count(tableCount, 8)) return false;
  std::vector<std::string> seen;
  for (std::uint32_t t = 0; t < tableCount; ++t)
    if (!GetLines(in, reply.tables, seen)) return false;
  return in.Done();
}

std::string EncodeEnded(const std::string& reason) {
  std::string body;
  PutText(body, reason);
  return body;
}

bool DecodeEnded(const std::string& body, std::string& reason) {
  Reader in(body);
  return in.Text(reason) && in.Done();
}

}  // namespace rfcsim::wire
