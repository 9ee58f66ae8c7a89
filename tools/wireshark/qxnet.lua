-- A Wireshark dissector for the frames that the TCP/IP networking module
-- (TCPIP.NET) exchanges inside TLS, written from docs/NETWORKING.md.
--
--   tshark -r CAPTURE -X lua_script:tools/wireshark/qxnet.lua \
--          -o qxnet.port:5151 -o tls.keylog_file:KEYLOG -Y qxnet
--
-- The port preference names the host's TCP port: its traffic is decoded as
-- TLS, and what TLS decrypts there as frames. Without the key log nothing
-- is decrypted and no frame shows. One TLS record may hold several frames
-- and a frame may span records; both are taken apart here.
--
-- A call shows its slot (the sender's order) and request code, a reply the
-- code of the call it answers (the last call on its connection), and both
-- the 16- and 32-bit words of the code that travel big-endian; a notice
-- shows its slot and kind. qxnet.summary gives one frame in a line of its
-- own: "C<code>:<length>:<words>", "R<code>:<length>:<words>" or
-- "N<kind>:<length>:", the words in hexadecimal joined by "/".

local qxnet = Proto("qxnet", "Sharing frames of the TCP/IP networking module")

local MAX_PAYLOAD = 4624
local HEADER = 4
local FILE_ENTRY = 36

local frame_types = {
    [1] = "hello",
    [2] = "call",
    [3] = "reply",
    [4] = "notice",
    [5] = "file-list question",
    [6] = "file-list answer",
    [7] = "goodbye",
}

-- Request codes of the sharing protocol.
local request_names = {
    [0] = "open a shared file", [1] = "end the link", [2] = "close the file's slot",
    [4] = "find", [5] = "cursor to the top level", [6] = "copy a cursor",
    [7] = "cursors equal", [8] = "read a value", [9] = "write a value",
    [10] = "delete a key", [11] = "next key and value", [12] = "previous key and value",
    [13] = "enter a level", [14] = "create a level", [15] = "check the empty key",
    [16] = "key exists", [17] = "write a key", [18] = "next key", [19] = "previous key",
    [20] = "new cursor", [21] = "free a cursor", [23] = "opening counters",
    [24] = "packed read", [25] = "packed read, next part", [26] = "packed write",
    [27] = "packed write, next part", [28] = "take a lock", [29] = "release a lock",
    [30] = "reserve an id", [31] = "delete a layout", [32] = "hello",
    [33] = "take a lock, retried", [34] = "unlock", [35] = "take or renew a lock",
    [37] = "resolve a layout", [38] = "layout by position", [39] = "scripts changed",
    [40] = "forget field definitions", [41] = "server request", [42] = "serial value",
    [43] = "index maintenance", [44] = "whole file changed", [45] = "release and announce",
    [46] = "delete under a lock", [53] = "broadcast a notice", [54] = "number of users",
    [55] = "size of the file", [56] = "the host's user name", [57] = "admission",
}

-- The words that travel big-endian, by code: {offset, bytes}.
local request_words = { [9] = {{4, 2}}, [38] = {{4, 4}}, [42] = {{4, 2}, {6, 4}} }
local reply_words = {
    [0] = {{4, 2}, {6, 2}}, [8] = {{0, 2}}, [11] = {{0, 2}}, [12] = {{0, 2}},
    [23] = {{0, 4}, {4, 4}}, [37] = {{0, 4}}, [38] = {{4, 4}}, [42] = {{4, 2}, {6, 4}},
    [54] = {{0, 4}}, [55] = {{0, 4}}, [57] = {{0, 2}, {2, 2}},
}

local notice_kinds = {
    [1] = "new record", [2] = "record changed", [3] = "record deleted (flag)",
    [4] = "record edited", [5] = "record deleted", [6] = "whole file changed",
    [7] = "close the file", [8] = "layout added", [9] = "layout changed",
    [10] = "layout deleted", [11] = "scripts changed", [12] = "named object changed",
    [13] = "message to all guests", [14] = "message to this guest",
}

local f = qxnet.fields
f.type = ProtoField.uint8("qxnet.type", "Type", base.DEC, frame_types)
f.flags = ProtoField.uint8("qxnet.flags", "Flags", base.HEX)
f.length = ProtoField.uint16("qxnet.length", "Payload length", base.DEC)
f.version = ProtoField.uint16("qxnet.version", "Module version", base.HEX)
f.identity = ProtoField.string("qxnet.identity", "Station identity")
f.payload = ProtoField.bytes("qxnet.payload", "Payload")
-- The list's format word is in the sending machine's order (little-endian).
f.format = ProtoField.uint16("qxnet.format", "List format", base.HEX)
f.file = ProtoField.string("qxnet.file", "Published file")
f.slot = ProtoField.uint16("qxnet.slot", "Slot", base.HEX)
f.code = ProtoField.uint8("qxnet.code", "Request code", base.DEC, request_names)
f.answers = ProtoField.uint8("qxnet.answers", "Reply to request", base.DEC, request_names)
f.word = ProtoField.uint32("qxnet.word", "Big-endian word", base.HEX)
f.notice = ProtoField.uint8("qxnet.notice", "Notice kind", base.DEC, notice_kinds)
f.summary = ProtoField.string("qxnet.summary", "Summary")

local tcp_stream = Field.new("tcp.stream")
-- The code of the last call on each connection, and the code each reply
-- was given when it was first seen (a frame may be dissected again).
local last_call = {}
local reply_code = {}

local e_bad = ProtoExpert.new("qxnet.bad", "Frame the receiver must refuse",
                              expert.group.MALFORMED, expert.severity.ERROR)
qxnet.experts = { e_bad }

qxnet.prefs.port = Pref.uint("Host TCP port", 5151, "The TCP port the host listens on")

local function hello(tvb, tree)
    if tvb:len() < 3 then return end
    tree:add(f.version, tvb(0, 2))
    local n = tvb(2, 1):uint()
    if 3 + n <= tvb:len() and n > 0 then
        tree:add(f.identity, tvb(3, n))
    end
end

local function list_answer(tvb, tree)
    if tvb:len() < 2 then return end
    tree:add_le(f.format, tvb(0, 2))
    local at = 2
    while at + FILE_ENTRY <= tvb:len() do
        local n = tvb(at, 1):uint()
        if n > 0 and n <= 31 then tree:add(f.file, tvb(at + 1, n)) end
        at = at + FILE_ENTRY
    end
end

-- The swapped words of the table that lie whole in the body, added to
-- the tree; their hexadecimal texts.
local function swapped(body, length, table_, tree)
    local shown = {}
    for _, w in ipairs(table_ or {}) do
        local at, n = w[1], w[2]
        if at + n <= length then
            local value = body(at, n):uint()
            tree:add(f.word, body(at, n), value)
            shown[#shown + 1] = string.format("%X", value)
        end
    end
    return table.concat(shown, "/")
end

-- A call, a reply or a notice: what it carries of the protocol above
-- (body nil for an empty payload).
local function sharing(kind, body, length, tree, key, stream)
    if kind == 2 and length >= 3 then
        local code = body(2, 1):uint()
        last_call[stream] = code
        tree:add_le(f.slot, body(0, 2))
        tree:add(f.code, body(2, 1))
        local words = swapped(body, length, request_words[code], tree)
        tree:add(f.summary, string.format("C%d:%d:%s", code, length, words))
    elseif kind == 3 then
        if reply_code[key] == nil then reply_code[key] = last_call[stream] or -1 end
        local code = reply_code[key]
        if code < 0 then return end
        tree:add(f.answers, code)
        local words = swapped(body, length, reply_words[code], tree)
        tree:add(f.summary, string.format("R%d:%d:%s", code, length, words))
    elseif kind == 4 and length >= 3 then
        tree:add_le(f.slot, body(0, 2))
        tree:add(f.notice, body(2, 1))
        tree:add(f.summary, string.format("N%d:%d:", body(2, 1):uint(), length))
    end
end

-- One frame at offset; its whole length is there.
local function one_frame(tvb, offset, tree, pinfo)
    local kind = tvb(offset, 1):uint()
    local length = tvb(offset + 2, 2):uint()
    local name = frame_types[kind] or ("type " .. kind)
    local item = tree:add(qxnet, tvb(offset, HEADER + length),
                          string.format("Frame: %s, %d bytes", name, length))
    item:add(f.type, tvb(offset, 1))
    item:add(f.flags, tvb(offset + 1, 1))
    item:add(f.length, tvb(offset + 2, 2))
    local stream = tostring(tcp_stream() or "?")
    local key = stream .. ":" .. pinfo.number .. ":" .. offset .. ":" .. tvb:len()
    if length > 0 then
        local body = tvb(offset + HEADER, length):tvb()
        item:add(f.payload, body())
        if kind == 1 then hello(body, item) elseif kind == 6 then list_answer(body, item) end
        sharing(kind, body, length, item, key, stream)
    else
        sharing(kind, nil, 0, item, key, stream)
    end
    if frame_types[kind] == nil or tvb(offset + 1, 1):uint() ~= 0 then
        item:add_proto_expert_info(e_bad)
    end
    return name
end

function qxnet.dissector(tvb, pinfo, tree)
    local total = tvb:len()
    local offset = 0
    local names = {}
    while offset < total do
        if total - offset < HEADER then
            pinfo.desegment_offset = offset
            pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
            break
        end
        local length = tvb(offset + 2, 2):uint()
        if length > MAX_PAYLOAD then
            -- The receiver ends the connection here; nothing after it is a frame.
            local item = tree:add(qxnet, tvb(offset), "Frame longer than 4624 bytes")
            item:add_proto_expert_info(e_bad)
            offset = total
            break
        end
        if total - offset < HEADER + length then
            pinfo.desegment_offset = offset
            pinfo.desegment_len = HEADER + length - (total - offset)
            break
        end
        names[#names + 1] = one_frame(tvb, offset, tree, pinfo)
        offset = offset + HEADER + length
    end
    if #names > 0 then
        pinfo.cols.protocol = "QXNET"
        pinfo.cols.info = table.concat(names, ", ")
    end
    return total
end

local registered = nil
local function register(port)
    if registered then
        DissectorTable.get("tcp.port"):remove(registered, Dissector.get("tls"))
        DissectorTable.get("tls.port"):remove(registered, qxnet)
    end
    registered = port
    DissectorTable.get("tcp.port"):add(port, Dissector.get("tls"))
    DissectorTable.get("tls.port"):add(port, qxnet)
end

function qxnet.prefs_changed()
    if registered ~= qxnet.prefs.port then register(qxnet.prefs.port) end
end

register(qxnet.prefs.port)
