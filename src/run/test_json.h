// For the tests: a small JSON reader for the facts file that the demo generator writes
// beside its tree. Objects keep their members in file order.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vortalux::test_json {

// Parses JSON text by recursive descent into a tree of Value nodes that own their contents.
// Parser's methods share one position, at_, which moves forward only; value() looks at the next
// character, picks the kind and calls itself for nested items and members. The kind tells which
// field of a node holds its data, and the others keep their defaults. Malformed input ends in an
// exception, so no partial tree is returned.
struct Value {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool flag = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;

  // Searches in order, so the first of duplicate keys wins. A Value that is not an object has no
  // members and throws for any key.
  const Value& operator[](const std::string& key) const {
    for (const auto& m : members) {
      if (m.first == key) return m.second;
    }
    throw std::out_of_range("no member " + key);
  }
  const Value& operator[](size_t i) const { return items.at(i); }
  // Drops the fraction, so 2.9 gives 2; a Value that is not a number gives 0.
  int integer() const { return static_cast<int>(number); }
};

class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  Value document() {
    Value v = value();
    blanks();
    if (at_ != s_.size()) fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(at_));
  }
  void blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  // Blanks stay skipped even when c is not found, so a failed take can still move at_.
  bool take(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected ") + c);
  }
  bool word(const char* w) {
    std::string t(w);
    // compare shortens the range at the end of the text, so a remaining "tru" simply differs from
    // "true".
    if (s_.compare(at_, t.size(), t) != 0) return false;
    at_ += t.size();
    return true;
  }

  Value value() {
    blanks();
    if (at_ >= s_.size()) fail("unexpected end");
    Value v;
    char c = s_[at_];
    if (c == '{') {
      v.kind = Value::Kind::object;
      ++at_;
      // The empty object is settled here because the loop demands a key each time round; a comma
      // before the brace therefore fails in string().
      if (take('}')) return v;
      do {
        blanks();
        std::string key = string();
        expect(':');
        v.members.emplace_back(std::move(key), value());
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      v.kind = Value::Kind::array;
      ++at_;
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      v.kind = Value::Kind::string;
      v.text = string();
    } else if (word("true")) {
      v.kind = Value::Kind::boolean;
      v.flag = true;
    } else if (word("false")) {
      v.kind = Value::Kind::boolean;
    } else if (word("null")) {
    } else {
      const char* begin = s_.c_str() + at_;
      char* end = nullptr;
      v.kind = Value::Kind::number;
      v.number = std::strtod(begin, &end);
      if (end == begin) fail("not a value");
      at_ += static_cast<size_t>(end - begin);
    }
    return v;
  }

  // The generator writes its files in Latin-1, so a character below 256 stands for that
  // byte, as in the files; others become UTF-8.
  static void append_char(std::string& out, unsigned u) {
    // For example, 00E9 gives the single byte E9, 0141 gives C5 81, and 20AC gives E2 82 AC.
    if (u < 0x100) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }

  std::string string() {
    if (at_ >= s_.size() || s_[at_] != '"') fail("expected a string");
    ++at_;
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the last byte leaves at_ at the end, so the check after the loop reports
      // the unterminated string.
      if (at_ >= s_.size()) break;
      char e = s_[at_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'u':
          if (at_ + 4 > s_.size()) fail("short \\u escape");
          append_char(out, static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16)));
          at_ += 4;
          break;
        default:
          // A quote, backslash or slash stands for itself.
          out.push_back(e);
      }
    }
    if (at_ >= s_.size()) fail("unterminated string");
    ++at_;
    return out;
  }

  // Held by reference: the text must outlive the Parser.
  const std::string& s_;
  size_t at_ = 0;
};

inline Value parse(const std::string& s) { return Parser(s).document(); }

}  // namespace vortalux::test_json
