// The locale table: for each Windows locale the Macintosh country code
// (-1 where the Macintosh has none) and the character-mapping setting whose
// code pages the locale's text uses.
#include "core/charset_tables.h"

namespace tb {

const LocaleRow kLocaleTable[kLocaleCapacity] = {
    // Arabic
    {0x0401, 16, 0},  // Saudi Arabia
    {0x0801, 16, 0},  // Iraq
    {0x0C01, 16, 0},  // Egypt
    {0x1001, 16, 0},  // Libya
    {0x1401, 16, 0},  // Algeria
    {0x1801, 16, 0},  // Morocco
    {0x1C01, 16, 0},  // Tunisia
    {0x0402, 72, 2},  // Bulgarian
    {0x0403, 73, 0},  // Catalan
    // Chinese
    {0x0404, 53, 0},   // Taiwan
    {0x0804, 52, 0},   // People's Republic of China
    {0x0C04, -1, 0},   // Hong Kong
    {0x1004, 100, 0},  // Singapore
    {0x0405, 56, 1},   // Czech
    {0x0406, 9, 0},    // Danish
    // German
    {0x0407, 3, 0},   // Germany
    {0x0807, 19, 0},  // Switzerland
    {0x0C07, 92, 0},  // Austria
    {0x1007, -1, 0},  // Luxembourg
    {0x1407, -1, 0},  // Liechtenstein
    {0x0408, 20, 3},  // Greek
    // English
    {0x0409, 0, 0},    // United States
    {0x0809, 2, 0},    // United Kingdom
    {0x0C09, 15, 0},   // Australia
    {0x1009, 82, 0},   // Canada
    {0x1409, -1, 0},   // New Zealand
    {0x1809, 108, 0},  // Ireland
    {0x1C09, -1, 0},   // South Africa
    {0x2009, -1, 0},   // Jamaica
    {0x2409, -1, 0},   // Caribbean
    {0x2809, -1, 0},   // Belize
    {0x2C09, -1, 0},   // Trinidad
    // Spanish
    {0x040A, 8, 0},   // Spain, traditional sort
    {0x080A, 86, 0},  // Mexico
    {0x0C0A, 8, 0},   // Spain, modern sort
    {0x100A, 86, 0},  // Guatemala
    {0x140A, 86, 0},  // Costa Rica
    {0x180A, 86, 0},  // Panama
    {0x1C0A, 86, 0},  // Dominican Republic
    {0x200A, 86, 0},  // Venezuela
    {0x240A, 86, 0},  // Colombia
    {0x280A, 86, 0},  // Peru
    {0x2C0A, 86, 0},  // Argentina
    {0x300A, 86, 0},  // Ecuador
    {0x340A, 86, 0},  // Chile
    {0x380A, 86, 0},  // Uruguay
    {0x3C0A, 86, 0},  // Paraguay
    {0x400A, 86, 0},  // Bolivia
    {0x440A, 86, 0},  // El Salvador
    {0x480A, 86, 0},  // Honduras
    {0x4C0A, 86, 0},  // Nicaragua
    {0x500A, 86, 0},  // Puerto Rico
    {0x040B, 17, 0},  // Finnish
    // French
    {0x040C, 1, 0},    // France
    {0x080C, 98, 0},   // Belgium
    {0x0C0C, 11, 0},   // Canada
    {0x100C, 18, 0},   // Switzerland
    {0x140C, 6, 0},    // Luxembourg
    {0x040D, 13, 0},   // Hebrew
    {0x040E, 43, 1},   // Hungarian
    {0x040F, 21, 7},   // Icelandic
    {0x0410, 4, 0},    // Italian
    {0x0810, 36, 0},   // Italian, Switzerland
    {0x0411, 14, 0},   // Japanese
    {0x0412, 51, 0},   // Korean
    {0x0413, 5, 0},    // Dutch
    {0x0813, 6, 0},    // Dutch, Belgium
    {0x0414, 12, 0},   // Norwegian, Bokmal
    {0x0814, 101, 0},  // Norwegian, Nynorsk
    {0x0415, 42, 1},   // Polish
    {0x0416, 71, 0},   // Portuguese, Brazil
    {0x0816, 10, 0},   // Portuguese, Portugal
    {0x0418, 39, 5},   // Romanian
    {0x0818, -1, 5},   // Romanian, Moldova
    {0x0419, 49, 2},   // Russian
    {0x0819, -1, 2},   // Russian, Moldova
    {0x041A, 68, 6},   // Croatian
    {0x081A, 65, 2},   // Serbian
    {0x041B, 57, 1},   // Slovak
    {0x041C, -1, 0},   // Albanian
    {0x041D, 7, 0},    // Swedish
    {0x081D, -1, 0},   // Swedish, Finland
    {0x041E, 54, 0},   // Thai
    {0x041F, 24, 4},   // Turkish
    {0x0421, -1, 0},   // Indonesian
    {0x0422, 62, 2},   // Ukrainian
    {0x0423, 61, 2},   // Belarusian
    {0x0424, 66, 7},   // Slovenian
    {0x0425, 44, 0},   // Estonian
    {0x0426, 45, 0},   // Latvian
    {0x0427, 41, 0},   // Lithuanian
    {0x0429, 48, 0},   // Farsi
    {0x042D, -1, 0},   // Basque
    {0x042F, 67, 2},   // Macedonian
    {0x0436, 102, 0},  // Afrikaans
    {0x0438, 47, 7},   // Faroese
};

}  // namespace tb
