// Anchor of the precompiled header that every test target shares. It is built
// as a program so the header is compiled with the same options as the tests.
int main() { return 0; }
