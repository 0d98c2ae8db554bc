/*
 * Gives the POSIX wording for the help and passes text unchanged to the C stream, so it keeps its
 * order with whatever else is written there.
 */
#include "platform/host_terms.h"

namespace vortalux {

const HostTerms& host_terms() {
  static const HostTerms terms{"PLUMO/QZ.PRM", "the print queue for the printed copy (lp -d DEST)",
                               "see the manual page", false};
  return terms;
}

void write_console_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void write_console_line(std::FILE* stream, std::string_view text) {
  write_console_text(stream, text);
  std::fputc('\n', stream);
}

}  // namespace vortalux
