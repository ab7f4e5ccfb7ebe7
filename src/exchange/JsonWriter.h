#pragma once
// A small streaming JSON writer that keeps keys in the order they are written
// (QJsonObject would sort them), indented two spaces a level.

#include <string>
#include <string_view>
#include <vector>

namespace kbz {

class JsonWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The key of the next value inside an object.
    void key(std::string_view name);

    void string(std::string_view utf8);
    void number(long long value);
    // A number already written as JSON writes it ("1234", "-3.5").
    void numberText(std::string_view text);
    void boolean(bool value);
    void null();

    // The document, ending with a line break.
    std::string finish();

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newline();
    void quoted(std::string_view utf8);

    std::string out_;
    std::vector<bool> empty_; // per open level: nothing written in it yet
    bool afterKey_ = false;
};

} // namespace kbz
