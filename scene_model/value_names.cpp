/*
 * Maps packed shape, flag and effect values to display names and back through tables of (word1,
 * word2, name) rows that end at a null name. FlagsToText and TextToValue do the work. Exact mode
 * matches a whole pair to one row, bits mode lists or ORs every row sharing a bit, and append mode
 * lets several tables or parts add to one comma-joined text. The typed wrappers first split each
 * value into the parts that are numbers and the parts that are bit sets. The parsers go back
 * through the same tables, so table order decides both display order and which row a name finds.
 */
#include "scene_model/value_names.h"

#include "platform/core/blanks.h"
#include "platform/core/resources.h"
#include "scene_model/object_record.h"
#include "scene_model/studio_texts.h"

namespace scene_model {

namespace value_names {

// The table order is the order names are shown and joined in.
const ValueNameEntry kShapes[] = {
    {0x00000000, 0, u"Point", 0},
    {0x00000001, 0, u"Square", 0},
    {0x00000003, 0, u"Triangle", 0},
    {0x00000004, 0, u"Diamond", 0},
    {0x00000005, 0, u"Pentagon", 0},
    {0x00000006, 0, u"Hexagon", 0},
    {0x00000007, 0, u"Heptagon (7)", 0},
    {0x00000008, 0, u"Octagon", 0},
    {0x00000009, 0, u"Nonagon (9)", 0},
    {0x0000000A, 0, u"Decagon (10)", 0},
    {0x0000000B, 0, u"Hendecagon (11)", 0},
    {0x0000000C, 0, u"Dodecagon (12)", 0},
    {0x0000000D, 0, u"Triskaidecagon (13)", 0},
    {0x0000000E, 0, u"Tetradecagon (14)", 0},
    {0x0000000F, 0, u"Pentadecagon (15)", 0},
    {0x00000010, 0, u"Hexadecagon (16)", 0},
    {0x00000011, 0, u"Heptadecagon (17)", 0},
    {0x00000012, 0, u"Octadecagon (18)", 0},
    {0x00000013, 0, u"Nonadecagon (19)", 0},
    {0x00000014, 0, u"Icosagon (20)", 0},
    {0x00000018, 0, u"Icosikaitetragon (24)", 0},
    {0x00000024, 0, u"Triacontakaihexagon (36)", 0},
    {0x00000030, 0, u"Tetracontakaioctagon (48)", 0},
    {0x00000032, 0, u"Pentacontagon (50)", 0},
    {0x00000104, 0, u"Square Rounded", 0},
    {0x00000703, 0, u"Triangle Rounded", 0},
    {0x00000704, 0, u"Diamond Rounded", 0},
    {0x00000705, 0, u"Pentagon Rounded", 0},
    {0x00000706, 0, u"Hexagon Rounded", 0},
    {0x00000707, 0, u"Heptagon (7) Rounded", 0},
    {0x00000708, 0, u"Octagon Rounded", 0},
    {0x00000709, 0, u"Nonagon (9) Rounded", 0},
    {0x0000070A, 0, u"Decagon (10) Rounded", 0},
    {0x0000070B, 0, u"Hendecagon (11) Rounded", 0},
    {0x0000070C, 0, u"Dodecagon (12) Rounded", 0},
    {0x00000101, 0, u"Disc", 0},
    {0x00000102, 0, u"Washer", 0},
    {0x00000103, 0, u"Halo", 0},
    {0x0000020B, 0, u"Disc Segment 11°", 0},
    {0x0000021E, 0, u"Disc Segment 30°", 0},
    {0x0000022D, 0, u"Disc Segment 45°", 0},
    {0x0000025A, 0, u"Disc Segment 90°", 0},
    {0x00000287, 0, u"Disc Segment 135°", 0},
    {0x000002B4, 0, u"Disc Segment 180°", 0},
    {0x000002E1, 0, u"Disc Segment 225°", 0},
    {0x0000030E, 0, u"Disc Segment 270°", 0},
    {0x0000033B, 0, u"Disc Segment 315°", 0},
    {0x0000040B, 0, u"Slice 11°", 0},
    {0x0000041E, 0, u"Slice 30°", 0},
    {0x0000042D, 0, u"Slice 45°", 0},
    {0x0000045A, 0, u"Slice 90°", 0},
    {0x00000487, 0, u"Slice 135°", 0},
    {0x000004B4, 0, u"Slice 180°", 0},
    {0x000004E1, 0, u"Slice 225°", 0},
    {0x00000603, 0, u"3 Point Star", 0},
    {0x00000604, 0, u"4 Point Star", 0},
    {0x00000605, 0, u"5 Point Star", 0},
    {0x00000606, 0, u"6 Point Star", 0},
    {0x00000607, 0, u"7 Point Star", 0},
    {0x00000608, 0, u"8 Point Star", 0},
    {0x00000609, 0, u"9 Point Star", 0},
    {0x0000060A, 0, u"10 Point Star", 0},
    {0x0000060C, 0, u"12 Point Star", 0},
    {0x00000618, 0, u"24 Point Star", 0},
    {0x10000000, 0, u"Cube", 0},
    {0x10000003, 0, u"Triangular Prism", 0},
    {0x10000004, 0, u"Square Prism", 0},
    {0x10000005, 0, u"Pentagon Prism", 0},
    {0x10000006, 0, u"Hexagon Prism", 0},
    {0x10000007, 0, u"Heptagon (7) Prism", 0},
    {0x10000008, 0, u"Octagon Prism", 0},
    {0x10000009, 0, u"Nonagon (9) Prism", 0},
    {0x1000000A, 0, u"Decagon (10) Prism", 0},
    {0x1000000B, 0, u"Hendecagon (11) Prism", 0},
    {0x1000000C, 0, u"Dodecagon (12) Prism", 0},
    {0x10001104, 0, u"Square Rounded Extrusion", 0},
    {0x10000703, 0, u"Triangle Rounded Extrusion", 0},
    {0x10000704, 0, u"Diamond Rounded Extrusion", 0},
    {0x10000705, 0, u"Pentagon Rounded Extrusion", 0},
    {0x10000706, 0, u"Hexagon Rounded Extrusion", 0},
    {0x10000707, 0, u"Heptagon (7) Rounded Extrusion", 0},
    {0x10000708, 0, u"Octagon Rounded Extrusion", 0},
    {0x10000709, 0, u"Nonagon (9) Rounded Extrusion", 0},
    {0x1000070A, 0, u"Decagon (10) Rounded Extrusion", 0},
    {0x1000070B, 0, u"Hendecagon (11) Rounded Extrusion", 0},
    {0x1000070C, 0, u"Dodecagon (12) Rounded Extrusion", 0},
    {0x10000103, 0, u"Triangular Tunnel", 0},
    {0x10000104, 0, u"Square Tunnel", 0},
    {0x10000105, 0, u"Pentagon Tunnel", 0},
    {0x10000106, 0, u"Hexagon Tunnel", 0},
    {0x10000107, 0, u"Heptagon (7) Tunnel", 0},
    {0x10000108, 0, u"Octagon Tunnel", 0},
    {0x10000109, 0, u"Nonagon (9) Tunnel", 0},
    {0x1000010A, 0, u"Decagon (10) Tunnel", 0},
    {0x1000010B, 0, u"Hendecagon (11) Tunnel", 0},
    {0x1000010C, 0, u"Dodecagon (12) Tunnel", 0},
    {0x10000203, 0, u"Triangular Pyramid", 0},
    {0x10000204, 0, u"Square Pyramid", 0},
    {0x10000205, 0, u"Pentagon Pyramid", 0},
    {0x10000206, 0, u"Hexagon Pyramid", 0},
    {0x10000207, 0, u"Heptagon (7) Pyramid", 0},
    {0x10000208, 0, u"Octagon Pyramid", 0},
    {0x10000209, 0, u"Nonagon (9) Pyramid", 0},
    {0x1000020A, 0, u"Decagon (10) Pyramid", 0},
    {0x1000020B, 0, u"Hendecagon (11) Pyramid", 0},
    {0x1000020C, 0, u"Dodecagon (12) Pyramid", 0},
    {0x10000303, 0, u"Triangular Diamond", 0},
    {0x10000304, 0, u"Square Diamond", 0},
    {0x10000305, 0, u"Pentagon Diamond", 0},
    {0x10000306, 0, u"Hexagon Diamond", 0},
    {0x10000307, 0, u"Heptagon (7) Diamond", 0},
    {0x10000308, 0, u"Octagon Diamond", 0},
    {0x10000309, 0, u"Nonagon (9) Diamond", 0},
    {0x1000030A, 0, u"Decagon (10) Diamond", 0},
    {0x1000030B, 0, u"Hendecagon (11) Diamond", 0},
    {0x1000030C, 0, u"Dodecagon (12) Diamond", 0},
    {0x10000603, 0, u"3 Point 3D Star", 0},
    {0x10000604, 0, u"4 Point 3D Star", 0},
    {0x10000605, 0, u"5 Point 3D Star", 0},
    {0x10000606, 0, u"6 Point 3D Star", 0},
    {0x10000607, 0, u"7 Point 3D Star", 0},
    {0x10000608, 0, u"8 Point 3D Star", 0},
    {0x10000609, 0, u"9 Point 3D Star", 0},
    {0x1000060A, 0, u"10 Point 3D Star", 0},
    {0x1000060C, 0, u"12 Point 3D Star", 0},
    {0x10000618, 0, u"24 Point 3D Star", 0},
    {0x10001001, 0, u"Sphere", 0},
    {0x10001002, 0, u"Sphere (Low Quality)", 0},
    {0x10001003, 0, u"Cylinder", 0},
    {0x10001004, 0, u"Cone", 0},
    {0x10001005, 0, u"Bicone", 0},
    {0x10001006, 0, u"Hemisphere", 0},
    {0x11000001, 0, u"Prolate Spheroid", 0},
    {0x11000002, 0, u"Droplet", 0},
    {0x11000006, 0, u"Egg", 0},
    {0x11000003, 0, u"Balloon", 0},
    {0x11000004, 0, u"Hot Air Balloon", 0},
    {0x11000005, 0, u"Torus", 0},
    {0xF0000000, 0, u"Text", 0},
    {0, 0, nullptr, 0},
};

// The zero row is found only by an exact lookup; in bits mode it shares no bit and is never
// listed. ObjectFlagsToText reads layer, quality and draw mode through exact lookups and the face
// and other flags as named bits.
const ValueNameEntry kObjectFlags[] = {
    {0, 0, u"None", 0},
    {kObjectLayerBackground, 0, u"Background Layer", 0},
    {kObjectLayerMain, 0, u"Main Layer", 0},
    {kObjectLayerForeground, 0, u"Foreground Layer", 0},
    {kObjectFlagCullBack, 0, u"Cull Back Faces (typical)", 0},
    {kObjectFlagCullFront, 0, u"Cull Front Faces", 0},
    {kObjectFlagInverseNormals, 0, u"Inverse Normals", 0},
    {kObjectQualityLow, 0, u"Low Quality", 0},
    {kObjectQualityHigh, 0, u"High Quality", 0},
    {kObjectQualityMaximum, 0, u"Maximum Quality", 0},
    {kObjectFlagDots, 0, u"Draw as Dots", 0},
    {kObjectFlagWireframe, 0, u"Draw as Wireframe", 0},
    {kObjectFlagHidden, 0, u"Hidden", 0},
    {kObjectFlagTextFillsArea, 0, u"3D Text Fills Area", 0},
    {kObjectFlagGroupedPosition, 0, u"Random Position Grouped by Cycle", 0},
    {0, 0, nullptr, 0},
};

// The values are consecutive numbers 0 to 5 and are looked up exactly.
const ValueNameEntry kScaleBy[] = {
    {0, 0, u"Mesh Shape", 0},    {1, 0, u"Screen", 0},       {2, 0, u"Screen Width", 0},
    {3, 0, u"Screen Height", 0}, {4, 0, u"Screen Depth", 0}, {5, 0, u"Screen Rotated", 0},
    {0, 0, nullptr, 0},
};

// Up/down rows use bits 16 to 25 of word 1, left/right rows bits 0 to 9, and nearer/further rows
// bits 0 to 7 of word 2. Gravity and anti-gravity take the top two bits of word 1.
const ValueNameEntry kMotion[] = {
    {0x40000, 0, u"Accelerate Up", 0},
    {0x80000, 0, u"Accelerate Down", 0},
    {0x4, 0, u"Accelerate Left", 0},
    {0x8, 0, u"Accelerate Right", 0},
    {0, 0x4, u"Accelerate Nearer", 0},
    {0, 0x8, u"Accelerate Further", 0},
    {0x100000, 0, u"Dodge Up", 0},
    {0x200000, 0, u"Dodge Down", 0},
    {0x10, 0, u"Dodge Left", 0},
    {0x20, 0, u"Dodge Right", 0},
    {0x1000000, 0, u"Explode Up", 0},
    {0x2000000, 0, u"Explode Down", 0},
    {0x100, 0, u"Explode Left", 0},
    {0x200, 0, u"Explode Right", 0},
    {0, 0x40, u"Explode Nearer", 0},
    {0, 0x80, u"Explode Further", 0},
    {0x400000, 0, u"Faster/Slower Up", 0},
    {0x800000, 0, u"Faster/Slower Down", 0},
    {0x40, 0, u"Faster/Slower Left", 0},
    {0x80, 0, u"Faster/Slower Right", 0},
    {0, 0x10, u"Faster/Slower Nearer", 0},
    {0, 0x20, u"Faster/Slower Further", 0},
    {0x10000, 0, u"Slide Up", 0},
    {0x20000, 0, u"Slide Down", 0},
    {0x1, 0, u"Slide Left", 0},
    {0x2, 0, u"Slide Right", 0},
    {0, 0x1, u"Slide Nearer", 0},
    {0, 0x2, u"Slide Further", 0},
    {0x40000000, 0, u"Fixed Gravity", 0},
    {0x80000000, 0, u"Fixed Anti-Gravity", 0},
    {0, 0, nullptr, 0},
};

// X-axis rows use the low bits of word 1, Y-axis rows the same bits shifted up 16, and Z-axis rows
// word 2. The same bit positions also appear in the expand, oscillate and breathe tables, so a
// pair must always go with its own table.
const ValueNameEntry kTwist[] = {
    {0x4, 0, u"Twist X-axis 1/4 Clockwise", 0},
    {0x40000, 0, u"Twist Y-axis 1/4 Clockwise", 0},
    {0, 0x4, u"Twist Z-axis 1/4 Clockwise", 0},
    {0x8, 0, u"Twist X-axis 1/4 Counter-Clockwise", 0},
    {0x80000, 0, u"Twist Y-axis 1/4 Counter-Clockwise", 0},
    {0, 0x8, u"Twist Z-axis 1/4 Counter-Clockwise", 0},
    {0x1, 0, u"Twist X-axis 1/2 Clockwise", 0},
    {0x10000, 0, u"Twist Y-axis 1/2 Clockwise", 0},
    {0, 0x1, u"Twist Z-axis 1/2 Clockwise", 0},
    {0x2, 0, u"Twist X-axis 1/2 Counter-Clockwise", 0},
    {0x20000, 0, u"Twist Y-axis 1/2 Counter-Clockwise", 0},
    {0, 0x2, u"Twist Z-axis 1/2 Counter-Clockwise", 0},
    {0, 0, nullptr, 0},
};

// The axis layout matches the twist table: X low in word 1, Y at bit 16, Z in word 2.
const ValueNameEntry kExpandShrink[] = {
    {0x1, 0, u"Expand X-axis", 0}, {0x10000, 0, u"Expand Y-axis", 0}, {0, 0x1, u"Expand Z-axis", 0},
    {0x2, 0, u"Shrink X-axis", 0}, {0x20000, 0, u"Shrink Y-axis", 0}, {0, 0x2, u"Shrink Z-axis", 0},
    {0, 0, nullptr, 0},
};

// Each axis has two start rows; both bits could be set, and bits mode then lists both names.
const ValueNameEntry kOscillate[] = {
    {0x1, 0, u"Oscillate X-axis (Start minimum)", 0},
    {0x2, 0, u"Oscillate X-axis (Start middle)", 0},
    {0x10000, 0, u"Oscillate Y-axis (Start minimum)", 0},
    {0x20000, 0, u"Oscillate Y-axis (Start middle)", 0},
    {0, 0x1, u"Oscillate Z-axis (Start minimum)", 0},
    {0, 0x2, u"Oscillate Z-axis (Start middle)", 0},
    {0, 0, nullptr, 0},
};

// The word-2 rows from 0x10000 upward are numbers, not bits. 0x30000 equals 0x10000 | 0x20000, so
// a bit match would wrongly add "Seconds" and "Minutes" to "Hour". MotionCycleToText therefore
// looks that half up exactly.
const ValueNameEntry kOrbitRotate[] = {
    {0x1, 0, u"Orbit X-axis (Start near)", 0},
    {0x8, 0, u"Orbit X-axis Pause/Turn (Start far)", 0},
    {0x2, 0, u"Rotate X-axis Oscillate (Start minimum)", 0},
    {0x4, 0, u"Rotate X-axis Oscillate (Start middle)", 0},
    {0x10000, 0, u"Orbit Y-axis (Start right)", 0},
    {0x80000, 0, u"Orbit Y-axis Pause/Turn (Start far)", 0},
    {0x20000, 0, u"Rotate Y-axis Oscillate (Start minimum)", 0},
    {0x40000, 0, u"Rotate Y-axis Oscillate (Start middle)", 0},
    {0, 0x1, u"Orbit Z-axis (Start above)", 0},
    {0, 0x2, u"Rotate Z-axis Oscillate (Start minimum)", 0},
    {0, 0x4, u"Rotate Z-axis Oscillate (Start middle)", 0},
    {0, 0x10000, u"Rotate Z-axis by Seconds", 0},
    {0, 0x20000, u"Rotate Z-axis by Minutes", 0},
    {0, 0x30000, u"Rotate Z-axis by Hour", 0},
    {0, 0x40000, u"Rotate Z-axis by Hour (Smooth)", 0},
    {0, 0x50000, u"Rotate Z-axis by Day", 0},
    {0, 0x60000, u"Rotate Z-axis by Month", 0},
    {0, 0, nullptr, 0},
};

// The breathe table uses the twist layout, with a third heart-beat bit per axis.
const ValueNameEntry kBreathe[] = {
    {0x1, 0, u"Breathe X-axis (Start inhale)", 0},
    {0x2, 0, u"Breathe X-axis (Start exhale)", 0},
    {0x4, 0, u"Heart Beat X-axis", 0},
    {0x10000, 0, u"Breathe Y-axis (Start inhale)", 0},
    {0x20000, 0, u"Breathe Y-axis (Start exhale)", 0},
    {0x40000, 0, u"Heart Beat Y-axis", 0},
    {0, 0x1, u"Breathe Z-axis (Start inhale)", 0},
    {0, 0x2, u"Breathe Z-axis (Start exhale)", 0},
    {0, 0x4, u"Heart Beat Z-axis", 0},
    {0, 0, nullptr, 0},
};

// These are exact values. 0x80 and 0x81 share a bit, so this table must never be read in bits
// mode.
const ValueNameEntry kFillType[] = {
    {0, 0, u"Solid", 0},
    {0x80, 0, u"Linear Gradient", 0},
    {0x81, 0, u"Spherical Gradient", 0},
    {0x40, 0, u"Random Color 1 or 2", 0},
    {0x41, 0, u"Random Between Colors", 0},
    {0x42, 0, u"Random Between RGBs", 0},
    {0, 0, nullptr, 0},
};

// The values are consecutive numbers 0 to 4 and are looked up exactly.
const ValueNameEntry kPictureScaleBy[] = {
    {0, 0, u"Object", 0},
    {1, 0, u"Screen with Overscan", 0},
    {2, 0, u"Screen with Tiling", 0},
    {3, 0, u"Picture with Overscan", 0},
    {4, 0, u"Picture with Tiling", 0},
    {0, 0, nullptr, 0},
};

// The values are consecutive numbers 0 to 3. TextToTextureAddress gives 0 ("No") for a name it
// cannot find.
const ValueNameEntry kPictureTiling[] = {
    {0, 0, u"No", 0}, {1, 0, u"Wrap", 0}, {2, 0, u"Mirror", 0}, {3, 0, u"Mirror Once", 0}, {0, 0, nullptr, 0},
};

// The low byte holds the illumination rows and the second byte the fade rows. "Fade Half" is
// 0x300, the OR of "Fade" and "Invisible", so LightingToText reads each byte exactly.
const ValueNameEntry kLighting[] = {
    {0x1, 0, u"Illuminate", 0}, {0x2, 0, u"Illuminate Half", 0}, {0x100, 0, u"Fade", 0},
    {0x300, 0, u"Fade Half", 0}, {0x200, 0, u"Invisible", 0},      {0, 0, nullptr, 0},
};

// Word 1's low byte is a colour effect number and its second byte a transparency number. Word 2's
// low byte scrolls or scans along X, and its second byte along Y. Values such as 0xB overlap other
// rows' bits, which is why ColorEffectToText matches each byte exactly.
const ValueNameEntry kColorEffect[] = {
    {0x1, 0, u"Flicker Full Color", 0},
    {0xB, 0, u"Flicker Full Color (Global Flicker)", 0},
    {0x9, 0, u"Flicker Half Color", 0},
    {0xC, 0, u"Flicker Half Color (Global Flicker)", 0},
    {0x7, 0, u"Flip-Flop On/Off Color", 0},
    {0x8, 0, u"Flip-Flop On/Dim Color", 0},
    {0x5, 0, u"Flip-Flop On/Negative Color", 0},
    {0x3, 0, u"Slide Color", 0},
    {0x6, 0, u"Step Rainbow Color", 0},
    {0x4, 0, u"Step RGB Exchange Color", 0},
    {0x2, 0, u"Throb Full Color", 0},
    {0xA, 0, u"Throb Half Color", 0},
    {0x100, 0, u"Flicker Full Transparency", 0},
    {0x700, 0, u"Flicker Full Transparency (Global Flicker)", 0},
    {0x400, 0, u"Flicker Half Transparency", 0},
    {0x800, 0, u"Flicker Half Transparency (Global Flicker)", 0},
    {0x300, 0, u"Flip-Flop On/Off Transparency", 0},
    {0x600, 0, u"Flip-Flop On/Dim Transparency", 0},
    {0x200, 0, u"Throb Full Transparency", 0},
    {0x500, 0, u"Throb Half Transparency", 0},
    {0, 0x1, u"Scroll X-axis", 0},
    {0, 0x100, u"Scroll Y-axis", 0},
    {0, 0x2, u"Scan X-axis", 0},
    {0, 0x200, u"Scan Y-axis", 0},
    {0, 0, nullptr, 0},
};

// The values are the source kind numbers that CdxDataTexture::SetSource takes: 1, 2, 4 and 0x20,
// with 0 for the standard picture.
const ValueNameEntry kPictureSource[] = {
    {0, 0, u"Standard", 0}, {1, 0, u"Embedded", 0}, {2, 0, u"File", 0},
    {4, 0, u"Download", 0}, {0x20, 0, u"Folder", 0}, {0, 0, nullptr, 0},
};

// The numbering matches the picture source table; only the names of kinds 0 and 4 differ.
const ValueNameEntry kTextSource[] = {
    {0, 0, u"Text", 0}, {1, 0, u"Embedded", 0}, {2, 0, u"File", 0}, {4, 0, u"RSS", 0}, {0, 0, nullptr, 0},
};

const ValueNameEntry kAlignment[] = {
    {0, 0, u"Left", 0}, {1, 0, u"Center", 0}, {2, 0, u"Right", 0}, {0, 0, nullptr, 0},
};

// The high half gives the scroll direction and the low half the place where the scroll stops.
const ValueNameEntry kIntroScroll[] = {
    {0, 0, u"None", 0},
    {1, 0, u"Static - Center Vertically", 0},
    {0x10000, 0, u"Vertical Scroll Down to Top", 0},
    {0x10001, 0, u"Vertical Scroll Down to Bottom", 0},
    {0x10002, 0, u"Vertical Scroll Down to Center", 0},
    {0x20000, 0, u"Vertical Scroll Up to Top", 0},
    {0x20001, 0, u"Vertical Scroll Up to Bottom", 0},
    {0x20002, 0, u"Vertical Scroll Up to Center", 0},
    {0, 0, nullptr, 0},
};

// The values match the intro table, but names repeat per direction. An exact name lookup finds the
// first row, so "Vertical Scroll Down" parses to 0x10000.
const ValueNameEntry kOutroScroll[] = {
    {0, 0, u"None", 0},
    {1, 0, u"Static - Center Vertically", 0},
    {0x10000, 0, u"Vertical Scroll Down", 0},
    {0x10001, 0, u"Vertical Scroll Down", 0},
    {0x10002, 0, u"Vertical Scroll Down", 0},
    {0x20000, 0, u"Vertical Scroll Up", 0},
    {0x20001, 0, u"Vertical Scroll Up", 0},
    {0x20002, 0, u"Vertical Scroll Up", 0},
    {0, 0, nullptr, 0},
};

}  // namespace value_names

using namespace value_names;

namespace {

bool SharesBit(const ValueNameEntry& row, uint32_t word1, uint32_t word2) {
  return (row.word1 & word1) != 0 || (row.word2 & word2) != 0;
}

// Exact-row name of a single byte-sized value; "Unknown" and false when none.
bool ExactToText(const ValueNameEntry* table, uint32_t value, std::u16string& text) {
  // The value is zero-extended into word 1 with word 2 at 0. Outside append mode, g_strUnknown is
  // written on no match.
  return FlagsToText(table, value, 0, text, false, false);
}

// TextToValue in bits mode returns false after parsing, so its result is ignored here and only
// `out` is used.
ValuePair ParseBits(const ValueNameEntry* table, std::u16string_view text) {
  ValuePair out;
  TextToValue(out, text, table, true);
  return out;
}

// Joins the exact rows of the non-zero parts; "None" when the whole value is 0.
bool PartsToText(const ValueNameEntry* table, ValuePair whole, std::initializer_list<ValuePair> parts,
                 std::u16string& text) {
  // Each non-zero part must equal a row exactly. For example, lighting word 1 0x0101 splits into
  // 0x01 and 0x0100 and gives "Illuminate, Fade". A part with no row adds nothing.
  text.clear();
  // The whole value is tested, not only the parts. A lighting value with only word-2 bits set
  // passes this test, matches no part and ends as g_strUnknown.
  if (whole.word1 == 0 && whole.word2 == 0) {
    text = g_strNone;
    return true;
  }
  for (const ValuePair& part : parts) {
    if (part.word1 != 0 || part.word2 != 0) FlagsToText(table, part.word1, part.word2, text, false, true);
  }
  if (text.empty()) {
    text = g_strUnknown;
    return false;
  }
  return true;
}

}  // namespace

void AppendWithComma(std::u16string_view name, std::u16string& text) {
  // The separator goes in only after existing text, so a first name starts the string without a
  // comma.
  if (!text.empty()) text += u", ";
  text += name;
}

bool FlagsToText(const ValueNameEntry* table, uint32_t word1, uint32_t word2, std::u16string& text, bool bits,
                 bool append) {
  if (!append) text.clear();
  // Bits mode lists every row that shares a bit with the pair, in table order, so one value can
  // name several rows.
  if (bits) {
    // Only a fresh text gets g_strNone; in append mode a zero pair adds nothing, which lets
    // callers chain several tables.
    if (!append && word1 == 0 && word2 == 0) {
      text = g_strNone;
      return true;
    }
    ValuePair covered;
    for (const ValueNameEntry* row = table; row->name; ++row) {
      if (!SharesBit(*row, word1, word2)) continue;
      AppendWithComma(row->name, text);
      covered.word1 |= row->word1;
      covered.word2 |= row->word2;
    }
    // A set bit that no row covers adds g_strUnknown. For example, motion word 1 0x8005 gives
    // "Accelerate Left, Slide Left" and then g_strUnknown for 0x8000.
    if (covered.word1 != word1 || covered.word2 != word2) AppendWithComma(g_strUnknown, text);
  } else {
    for (const ValueNameEntry* row = table; row->name; ++row) {
      if (row->word1 == word1 && row->word2 == word2) {
        AppendWithComma(row->name, text);
        // The first row whose pair matches wins, so table order decides duplicates.
        break;
      }
    }
  }
  // In append mode the result is always true, and empty text is left for the caller to replace.
  if (append) return true;
  if (text.empty()) {
    text = g_strUnknown;
    return false;
  }
  return true;
}

bool TextToValue(ValuePair& out, std::u16string_view text, const ValueNameEntry* table, bool bits) {
  if (!bits) {
    for (const ValueNameEntry* row = table; row->name; ++row) {
      // The comparison is exact and untrimmed; case and spaces must match the table name.
      if (text == row->name) {
        out = {row->word1, row->word2};
        return true;
      }
    }
    return false;
  }
  // Bits mode splits at commas, trims each part, and ORs the exact matches. For example, "Slide
  // Left, Accelerate Left" gives word 1 0x5. Unmatched parts, g_strUnknown among them, are
  // skipped.
  out = {};
  if (text == g_strNone) return true;
  size_t start = 0;
  // The loop uses `<=` so the part after the last comma is read. Empty text, or a trailing comma,
  // yields one empty part, which is skipped.
  while (start <= text.size()) {
    size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) comma = text.size();
    const std::u16string_view part = platform::Trim(text.substr(start, comma - start));
    ValuePair found;
    if (!part.empty() && TextToValue(found, part, table, false)) {
      out.word1 |= found.word1;
      out.word2 |= found.word2;
    }
    start = comma + 1;
  }
  // This path reports false even when parts matched; callers read `out` instead.
  return false;
}

void LoadValueNameFallbacks() {
  for (const FallbackString& entry : kFallbackStrings) {
    // A string whose resource fails to load keeps its built-in text.
    if (auto text = platform::LoadString(entry.resourceId)) *entry.text = std::move(*text);
  }
}

bool ShapeToText(uint32_t shape, std::u16string& text) {
  // Only values above 0xF0000000 are text symbols; 0xF0000000 itself finds the "Text" row.
  if (shape > 0xF0000000u) {
    text = u"Text Symbol";
    return true;
  }
  return ExactToText(kShapes, shape, text);
}

bool ObjectFlagsToText(uint32_t flags, uint32_t groupMask, std::u16string& text) {
  text.clear();
  if (flags == 0) {
    text = g_strNone;
    return true;
  }
  // Each group speaks only when the mask selects it and the flags set something in it.
  const auto namedBits = [&](uint32_t group, std::initializer_list<uint32_t> named) {
    const uint32_t value = flags & group;
    if (!(groupMask & group) || value == 0) return;
    uint32_t covered = 0;
    for (const ValueNameEntry* row = kObjectFlags; row->name; ++row) {
      for (uint32_t bit : named) {
        if (row->word1 == bit && (value & bit)) {
          AppendWithComma(row->name, text);
          covered |= bit;
        }
      }
    }
    if (covered != value) AppendWithComma(g_strUnknown, text);
  };
  const auto exactGroup = [&](uint32_t group) {
    const uint32_t value = flags & group;
    // A group value with no exact row adds nothing in append mode.
    if ((groupMask & group) && value != 0) FlagsToText(kObjectFlags, value, 0, text, false, true);
  };
  // The groups speak in this fixed order, and that sets the order of names in the text.
  exactGroup(kObjectLayerMask);
  namedBits(kObjectFaceFlagsMask, {kObjectFlagCullBack, kObjectFlagCullFront, kObjectFlagInverseNormals});
  exactGroup(kObjectQualityMask);
  exactGroup(kObjectDrawModeMask);
  namedBits(kObjectOtherFlagsMask, {kObjectFlagHidden, kObjectFlagTextFillsArea, kObjectFlagGroupedPosition});
  // The text is empty, and becomes g_strNone, when groupMask hides every group that has bits set.
  if (text.empty()) text = g_strNone;
  return true;
}

// Only word 1 is kept, because every object flag row sits there.
uint32_t TextToObjectFlags(std::u16string_view text) { return ParseBits(kObjectFlags, text).word1; }

bool ScaleByToText(uint8_t value, std::u16string& text) { return ExactToText(kScaleBy, value, text); }
bool FillTypeToText(uint8_t value, std::u16string& text) { return ExactToText(kFillType, value, text); }
bool TextureMappingToText(uint8_t value, std::u16string& text) { return ExactToText(kPictureScaleBy, value, text); }
bool TextureAddressToText(uint8_t value, std::u16string& text) { return ExactToText(kPictureTiling, value, text); }

uint8_t TextToFillType(std::u16string_view text) {
  ValuePair out;
  // An unknown name yields 0, the same as "Solid".
  return TextToValue(out, text, kFillType, false) ? static_cast<uint8_t>(out.word1) : 0;
}

uint8_t TextToTextureAddress(std::u16string_view text) {
  ValuePair out;
  return TextToValue(out, text, kPictureTiling, false) ? static_cast<uint8_t>(out.word1) : 0;
}

bool MotionEffectToText(ValuePair motion, ValuePair twist, ValuePair expandShrink, std::u16string& text) {
  text.clear();
  // Each table adds its own g_strUnknown for bits it does not cover, so one text can hold
  // g_strUnknown up to three times.
  FlagsToText(kMotion, motion.word1, motion.word2, text, true, true);
  FlagsToText(kTwist, twist.word1, twist.word2, text, true, true);
  FlagsToText(kExpandShrink, expandShrink.word1, expandShrink.word2, text, true, true);
  if (text.empty()) text = g_strNone;
  return true;
}

ValuePair TextToMotionEffect(std::u16string_view text) { return ParseBits(kMotion, text); }

bool MotionCycleToText(ValuePair oscillate, ValuePair orbitRotate, ValuePair breathe, std::u16string& text) {
  text.clear();
  for (const auto& [table, pair] : {std::pair{kOscillate, oscillate}, std::pair{kOrbitRotate, orbitRotate},
                                    std::pair{kBreathe, breathe}}) {
    // For example, an orbit word 2 of 0x30001 gives "Orbit Z-axis (Start above)" from the low half
    // and "Rotate Z-axis by Hour" from the exact high half.
    FlagsToText(table, pair.word1, pair.word2 & 0xFFFF, text, true, true);
    // The clock rotations are a number in the high half of word 2, not bits.
    if (pair.word2 & 0xFFFF0000u) FlagsToText(table, 0, pair.word2 & 0xFFFF0000u, text, false, true);
  }
  if (text.empty()) text = g_strNone;
  return true;
}

// Parsing ORs the clock numbers too: "Rotate Z-axis by Seconds, Rotate Z-axis by Minutes" gives
// 0x30000, the hour row's value.
ValuePair TextToOscillate(std::u16string_view text) { return ParseBits(kOscillate, text); }
ValuePair TextToOrbit(std::u16string_view text) { return ParseBits(kOrbitRotate, text); }
ValuePair TextToBreathe(std::u16string_view text) { return ParseBits(kBreathe, text); }

bool LightingToText(ValuePair effect, std::u16string& text) {
  // Only word 1's low two bytes are named; word 2 counts only for the zero test.
  return PartsToText(kLighting, effect, {{effect.word1 & 0xFF, 0}, {effect.word1 & 0xFF00, 0}}, text);
}

// Parsing ORs the matched rows, so "Fade, Invisible" gives 0x300, which shows again as "Fade
// Half".
ValuePair TextToLighting(std::u16string_view text) { return ParseBits(kLighting, text); }

bool ColorEffectToText(ValuePair effect, std::u16string& text) {
  return PartsToText(kColorEffect, effect,
                     {{effect.word1 & 0xFF, 0}, {effect.word1 & 0xFF00, 0}, {0, effect.word2 & 0xFF},
                      {0, effect.word2 & 0xFF00}},
                     text);
}

ValuePair TextToColorEffect(std::u16string_view text) { return ParseBits(kColorEffect, text); }

bool AlignmentToText(uint32_t value, std::u16string& text) { return ExactToText(kAlignment, value, text); }

bool ScrollModeToText(uint32_t mode, bool intro, std::u16string& text) {
  // Both tables hold the same values, so only the chosen names differ.
  return ExactToText(intro ? kIntroScroll : kOutroScroll, mode, text);
}

bool PictureSourceToText(uint16_t kind, std::u16string& text) { return ExactToText(kPictureSource, kind, text); }
bool StorySourceToText(uint16_t kind, std::u16string& text) { return ExactToText(kTextSource, kind, text); }

}  // namespace scene_model
