// A shared library of some 3 MiB, nearly all of it one read-only table that the
// loader maps: larger than the pieces the loader's digest check reads at a time.
extern "C" {
__attribute__((visibility("default"))) extern const unsigned char kLargeModuleTable[3 << 20];
const unsigned char kLargeModuleTable[3 << 20] = {1};
__attribute__((visibility("default"))) int LargeModuleFirstByte() { return kLargeModuleTable[0]; }
}
