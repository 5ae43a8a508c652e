#include <chrono>
#include <cstdio>

#include "kelm/jalali.hpp"
#include "kelm/names.hpp"

int main() {
  const auto now = std::chrono::system_clock::now();
  const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(now)};
  const kelm::Ymd g(static_cast<int>(today.year()), static_cast<unsigned>(today.month()),
                    static_cast<unsigned>(today.day()));
  const kelm::Jdn jdn = kelm::gregorian_to_jdn(g);
  const auto p = kelm::jdn_to_jalali(jdn);
  std::printf("%04d-%02u-%02u  %s %d\n", g.year(), g.month(), g.day(),
              kelm::jalali_day_label(jdn, false).c_str(), p ? p->ymd.year() : 0);
  return 0;
}
