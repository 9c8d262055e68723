#include "text/Secret.h"

#include <algorithm>
#include <string.h> // explicit_bzero

namespace quorvel::text {

void WipeBytes(std::span<char> bytes) {
    explicit_bzero(bytes.data(), bytes.size());
}

void WipeText(Text& text) {
    // Spare capacity may still hold bytes of an earlier, longer value: make it part of the text
    // (no reallocation below the capacity) and wipe the whole buffer.
    text.resize(text.capacity());
    WipeBytes(text);
    text.clear();
}

SecretText::~SecretText() {
    WipeText(value_);
}

void SecretText::Replace(Text&& value) {
    WipeText(value_);
    value_ = std::move(value);
    WipeText(value); // a short text is copied, not moved, and its bytes stay behind
}

void SecretText::Append(std::string_view bytes) {
    if (value_.size() + bytes.size() > value_.capacity()) {
        Text larger;
        larger.reserve(std::max(2 * value_.capacity(), value_.size() + bytes.size()));
        larger.append(value_);
        WipeText(value_);
        value_.swap(larger);
    }
    value_.append(bytes);
}

} // namespace quorvel::text
