// Text that can be as large as a problem line (an answer box): copies share one
// buffer, so copying a view is cheap and an unchanged text compares equal at once.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace pikoran::game {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    [[nodiscard]] const std::string& str() const noexcept { return text_ ? *text_ : Empty(); }
    operator const std::string&() const noexcept { return str(); }
    [[nodiscard]] bool empty() const noexcept { return str().empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return str().size(); }

    // The same buffer is the same text; only texts set apart are compared byte by byte.
    friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a.str() == b; }

private:
    static const std::string& Empty() noexcept {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

std::ostream& operator<<(std::ostream& os, const SharedText& text);

}  // namespace pikoran::game
