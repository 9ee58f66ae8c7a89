// The networking module's exchange of guest requests and their replies.
#include "app/files/net_exchange.h"

#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/slots/host_call.h"
#include "app/support/cursors.h"
#include "files/wire_order.h"
#include "toolbox/datetime.h"

namespace hostcall {
namespace {

// Runs one request through the loaded module: the request's fields are swapped, the module's call
// overwrites the buffer with the reply, waiting notices are handed on, and the reply's fields are
// swapped only on success. After an error the buffer may still hold the swapped request.
int16_t ModuleExchange(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length,
                       net::WaitProc waitProc, net::WaitRecord* record) {
    // The module writes replies of up to a whole transfer buffer.
    auto call = net::Bound<net::CallEntry>(18);
    if (!call || buffer.size() < kTransferBufferSize) return kExchangeFailed;
    // Read before the call, because the reply lands in the same buffer and its swap still needs
    // the request's code.
    const uint8_t code = buffer[2];
    sharing::SwapRequestFields(code, buffer, *length);
    const int16_t error = call(connection, buffer.data(), length, waitProc, record);
    // Notices are collected after a failed exchange too, through a wait record of their own, so
    // the caller's record keeps its state.
    if (auto receive = net::Bound<net::ReceiveNoticesEntry>(15)) {
        uint8_t notices[256];
        net::WaitRecord noticeWait{2, 0, TickCount()};
        receive(notices, 254, sharing::NoticeArrived, sharing::WaitForHost, &noticeWait);
        if (noticeWait.cursorShown) PopCursor();
    }
    if (error == 0) sharing::SwapReplyFields(code, buffer, *length);
    return error;
}

}  // namespace

int16_t NetworkExchange(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length) {
    net::WaitRecord wait{2, 0, TickCount()};
    const int16_t error = ModuleExchange(connection, buffer, length, sharing::WaitForHost, &wait);
    if (wait.cursorShown) PopCursor();
    return error;
}

int16_t ExchangeWaiting(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length,
                        net::WaitProc wait, net::WaitRecord* record) {
    const Exchange exchange = CurrentExchange();
    // Calling NetworkExchange here would replace the caller's wait procedure and record with its
    // own, so the module is reached directly. Another installed exchange gets neither of them.
    if (exchange == NetworkExchange)
        return ModuleExchange(connection, buffer, length, wait, record);
    return exchange ? exchange(connection, buffer, length) : kExchangeFailed;
}

}  // namespace hostcall
