// Number writing of the length-prefixed string builder.
#include "intl/intl_text.h"

#include <charconv>

namespace intl {

void PStrWriter::PutDecimal(int64_t v) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    Put(std::string_view(buf, end - buf));
}

}  // namespace intl
