// Alerts read from their dialog templates in the resource library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct AlertTemplate {
    std::string caption;
    struct Item {
        uint16_t id;
        bool button;
        bool isDefault;
        std::string text;
        uint16_t classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box ...
        uint32_t style;
    };
    std::vector<Item> items;
};

// nullopt when the resource library holds no such dialog or it is malformed.
std::optional<AlertTemplate> LoadAlertTemplate(int16_t id);

}  // namespace shell
