#include "logscan/event_writer.h"

#include "logscan/event_list.h"

namespace vortalux {

void EventWriter::bulletin(std::string_view number) {
  buf_ += event_list::bulletin_letter;
  buf_.append(number);
  buf_ += ' ';
  buf_ += event_list::bulletin_marker;
  end_line();
}

void EventWriter::call(std::string_view caller_name, std::string_view baud_char) {
  buf_.append(caller_name);
  buf_ += ' ';
  buf_.append(baud_char);
  end_line();
}

void EventWriter::flush() {
  if (file_ && !buf_.empty()) file_->write(buf_);
  buf_.clear();
}

void EventWriter::close() {
  if (!file_) return;
  flush();
  file_->close();
  file_.reset();
}

}  // namespace vortalux
