// The two file-name tables: resource kinds below the program folder, user kinds below a
// base folder. Kinds whose contents differ by language carry a localise prefix.
#include "tlib/files/file_names.h"

// Describes each file kind as data: a printf pattern, an optional extension, and the kind to try
// when no file of the first exists. InitFileSystem copies the rows into maps up to the row with
// the negative kind, so that row has to stay last. A null prefix means not localised, while an
// empty one puts the language marker directly before the pattern; "doc\" puts it after that
// folder. Kind 8 with "hit" gives sound\hit.ogg, then sound\hit.wav through row 9.
const FileNameRow ResourceFileNames[] = {
    {0, nullptr, u"%s", nullptr, -1},
    {1, nullptr, u"music\\bgm%02da", u".wav", -1},
    {2, nullptr, u"movie\\%s", u".avi", -1},
    {3, u"doc\\", u"%s", nullptr, -1},
    {4, u"", u"data\\%s", u".dat", -1},
    {5, u"", u"sprite\\%s", u".spr", -1},
    {ScriptFileKind, u"", u"script\\%s", u".scb", -1},
    {7, u"", u"script\\%s", u".lua", -1},
    {8, nullptr, u"sound\\%s", u".ogg", 9},
    {9, nullptr, u"sound\\%s", u".wav", -1},
    {10, u"", u"voice\\%s", u".ogg", 11},
    {11, u"", u"voice\\%s", u".wav", -1},
    {12, nullptr, u"shader\\%s", u".fxo", 13},
    {13, nullptr, u"shader\\%s", u".fx", -1},
    {14, u"", u"articulated\\%s", u".sspj", 15},
    {15, u"", u"articulated\\%s", u".bpj", -1},
    {16, u"", u"model\\%s", u".model3.json", -1},
    {17, u"", u"bmp\\%s", u".png", 18},
    {18, u"", u"bmp\\%s", u".jpg", -1},
    {19, u"", u"bmp\\effect\\%s", u".png", -1},
    {20, u"", u"mesh\\%s", u".x", -1},
    {21, nullptr, u"mesh\\map\\%s", u".x", -1},
    {22, nullptr, u"mesh\\map\\%sway", u".x", -1},
    {23, nullptr, u"mesh\\map\\%splane", u".x", -1},
    {24, u"", u"mesh\\obj\\%s", u".x", -1},
    {25, u"", u"mesh\\enemy\\%s", u".x", -1},
    {26, nullptr, u"mesh\\effect\\%s", u".x", -1},
    {27, nullptr, u"mesh\\bmd\\%s", u".bmd", -1},
    {-1, nullptr, nullptr, nullptr, -1},
};

// The second column is the base folder number. Kinds 1 and 2 build the same relative name, such as
// save\save007.dat for 7, below different bases.
const UserFileNameRow UserFileNames[] = {
    {0, 1, u"%s", nullptr, -1},
    {1, 1, u"save\\save%03d", u".dat", -1},
    {2, 3, u"save\\save%03d", u".dat", -1},
    {3, 2, u"%s\\%s", u".tmp", -1},
    {4, 1, u"edit\\%s", nullptr, -1},
    {-1, 0, nullptr, nullptr, -1},
};
