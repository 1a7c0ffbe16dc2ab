// Threads of one process share the store's handle table: opening, using and
// closing keys from several threads at once keeps every value whole.
#include <thread>
#include <vector>

#include "registry_fixture.h"

TEST_F(RegistryTest, ThreadsShareHandlesAndValues) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Threads"));
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const std::u16string mine = u"V" + std::u16string(1, char16_t(u'0' + t));
      const std::u16string other = u"V" + std::u16string(1, char16_t(u'0' + (t + 1) % kThreads));
      for (int i = 0; i < kRounds; ++i) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Threads", 0, KEY_ALL_ACCESS,
                          &key) != 0) {
          ++failures[t];
          continue;
        }
        const DWORD v = static_cast<DWORD>(t * 1000 + i);
        if (SetDword(key, mine.c_str(), v) != 0) ++failures[t];
        LONG err;
        const DWORD got = GetDword(key, other.c_str(), &err);
        // The neighbour's value is missing until its first write, else one of its own.
        if (err == 0 && got / 1000 != static_cast<DWORD>((t + 1) % kThreads)) ++failures[t];
        if (RegCloseKey(key) != 0 || RegCloseKey(key) != LONG(ERROR_INVALID_HANDLE)) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}
