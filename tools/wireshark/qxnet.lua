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

-- One frame at offset; its whole length is there.
local function one_frame(tvb, offset, tree)
    local kind = tvb(offset, 1):uint()
    local length = tvb(offset + 2, 2):uint()
    local name = frame_types[kind] or ("type " .. kind)
    local item = tree:add(qxnet, tvb(offset, HEADER + length),
                          string.format("Frame: %s, %d bytes", name, length))
    item:add(f.type, tvb(offset, 1))
    item:add(f.flags, tvb(offset + 1, 1))
    item:add(f.length, tvb(offset + 2, 2))
    if length > 0 then
        local body = tvb(offset + HEADER, length):tvb()
        item:add(f.payload, body())
        if kind == 1 then hello(body, item) elseif kind == 6 then list_answer(body, item) end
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
        names[#names + 1] = one_frame(tvb, offset, tree)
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
