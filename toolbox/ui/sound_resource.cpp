// Sound resources: the head this library writes and the reader of stored or
// pasted sound bytes, which takes nothing from outside the bytes given.
#include <cstring>

#include "ui/sound_internal.h"

namespace qxtools::sound {
namespace {

// Builds the one-command sound head and parses sound bytes into views of the caller's buffer.
// ReadSounds picks the format, FindCommands locates the command table and ReadHeader turns a
// header offset into a SampledSound. They share one Reader, whose Has must succeed for a range
// before U16, U32 or At touches it. The samples are not copied, so the input must stay in place
// while the results are used. WriteSoundHead may be given a length of 0, as recording does, and
// SetSoundLength then stores the real one.
constexpr uint16_t kFormatOne = 1, kFormatTwo = 2;
constexpr uint16_t kSampledSound = 5;
constexpr uint32_t kMono = 0x80;
constexpr uint16_t kBufferCommand = 0x51;
constexpr uint16_t kDataOffsetFlag = 0x8000;
constexpr uint8_t kBaseFrequency = 60;
constexpr size_t kDataTypeSize = 6;  // type, initialization options
constexpr size_t kCommandSize = 8;   // command word, parameter 1, parameter 2

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Big-endian reads at checked offsets of the bytes given.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Subtracts rather than adding at and count, so a huge count from the data cannot wrap round.
    // With 50 bytes, Has(42, 8) holds and Has(42, 9) does not.
    bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]); }
    uint32_t U32(size_t at) const {
        // Each byte is widened before its shift: 0x80 or more moved up 24 bits would not fit an
        // int.
        return uint32_t{data_[at]} << 24 | uint32_t{data_[at + 1]} << 16 |
               uint32_t{data_[at + 2]} << 8 | data_[at + 3];
    }
    const uint8_t* At(size_t at) const { return data_ + at; }
    size_t Size() const { return size_; }

  private:
    const uint8_t* data_;
    size_t size_;
};

// The sound header at `at`: its samples must follow it inside the data.
OSErr ReadHeader(const Reader& r, size_t at, SampledSound* out) {
    // Passing this check also means that at + kSoundHeaderSize below stays within the data.
    if (!r.Has(at, kSoundHeaderSize) || r.U32(at) != 0) return kSoundUnsupported;
    const uint32_t length = r.U32(at + 4);
    if (!r.Has(at + kSoundHeaderSize, length)) return kSoundUnsupported;
    out->samples = r.At(at + kSoundHeaderSize);
    out->length = length;
    // 16.16 fixed point: 0x2B110000 gives 11025, and a fraction is dropped.
    out->rate = r.U32(at + 8) >> 16;
    out->encoding = *r.At(at + 20);
    return noErr;
}

// Where the commands start and how many there are, checked against the data.
bool FindCommands(const Reader& r, size_t countAt, size_t* first, uint16_t* count) {
    if (!r.Has(countAt, 2)) return false;
    *count = r.U16(countAt);
    *first = countAt + 2;
    // In the head written here, one data type puts the count at 4 + 6 = 10, the first command at
    // 12 and the table's end at 12 + 8 = 20, which is kHeaderOffset.
    return r.Has(*first, size_t{*count} * kCommandSize);
}

}  // namespace

void WriteSoundHead(uint8_t* head, uint32_t rate, uint32_t length) {
    // Leaves 0 in what is not set below, among it the sample pointer, which ReadHeader requires to
    // be 0, and the encoding, which playing and converting require to be 0.
    std::memset(head, 0, kHeadSize);
    Put16(head + 0, kFormatOne);
    Put16(head + 2, 1);
    Put16(head + 4, kSampledSound);
    Put32(head + 6, kMono);
    Put16(head + 10, 1);
    Put16(head + 12, kDataOffsetFlag | kBufferCommand);
    Put32(head + 16, kHeaderOffset);
    Put32(head + kLengthOffset, length);
    // The integer half holds 16 bits, so the rate must not exceed 65535.
    Put32(head + kHeaderOffset + 8, rate << 16);
    head[kHeaderOffset + 21] = kBaseFrequency;
}

void SetSoundLength(uint8_t* head, uint32_t length) {
    Put32(head + kLengthOffset, length);
}

OSErr ReadSounds(const uint8_t* data, size_t size, bool firstOnly,
                 std::vector<SampledSound>* sounds, SoundFormat* format) {
    sounds->clear();
    const Reader r(data, size);
    if (!data || !r.Has(0, 2)) return kSoundUnsupported;
    size_t commands = 0;
    uint16_t count = 0;
    switch (r.U16(0)) {
        case kFormatOne: {
            *format = SoundFormat::One;
            if (!r.Has(2, 2)) return kSoundUnsupported;
            const size_t types = r.U16(2);
            if (!FindCommands(r, 4 + types * kDataTypeSize, &commands, &count))
                return kSoundUnsupported;
            for (uint16_t i = 0; i < count; ++i) {
                const size_t at = commands + i * kCommandSize;
                const uint16_t command = r.U16(at);
                if ((command & ~kDataOffsetFlag) != kBufferCommand) continue;
                // A parameter without the offset flag is an address: never followed.
                if (!(command & kDataOffsetFlag)) return kSoundUnsupported;
                SampledSound s;
                if (OSErr e = ReadHeader(r, r.U32(at + 4), &s)) return e;
                sounds->push_back(s);
                if (firstOnly) break;
            }
            return noErr;
        }
        case kFormatTwo: {
            *format = SoundFormat::Two;
            if (!FindCommands(r, 4, &commands, &count)) return kSoundUnsupported;
            SampledSound s;
            // Format 2 stores no usable offset here: the header is taken from right behind the
            // command table, at 4 + 2 + 8 = 14 for one command.
            if (OSErr e = ReadHeader(r, commands + size_t{count} * kCommandSize, &s)) return e;
            sounds->push_back(s);
            return noErr;
        }
        default:
            return kSoundUnsupported;
    }
}

WAVEFORMATEX WaveFormatFor(uint32_t rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    // One byte per sample on one channel makes the byte rate equal the sample rate.
    f.nAvgBytesPerSec = rate;
    f.nBlockAlign = 1;
    f.wBitsPerSample = 8;
    f.cbSize = 0;
    return f;
}

}  // namespace qxtools::sound
