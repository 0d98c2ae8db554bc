/*
 * Event lines are built in place in one buffer: room reserves a line's full size, the text goes in
 * through a raw pointer, and end_line turns that pointer into the new length.
 */
#include "logscan/event_writer.h"

#include "core/event_list.h"

namespace vortalux {

void EventWriter::bulletin(std::string_view number) {
  // Five bytes besides the number: letter, blank, marker, CR and LF, so "12" reserves 7.
  char* p = room(number.size() + 5);
  *p++ = event_list::bulletin_letter;
  p = put(p, number);
  *p++ = ' ';
  *p++ = event_list::bulletin_marker;
  end_line(p);
}

void EventWriter::call(std::string_view caller_name, std::string_view baud_char) {
  char* p = put(room(caller_name.size() + baud_char.size() + 3), caller_name);
  *p++ = ' ';
  end_line(put(p, baud_char));
}

void EventWriter::make_room(size_t n) {
  // Must come before the buffer is replaced, as its bytes are not copied over; it also sets len_
  // to 0, so n alone decides the growth.
  flush();
  if (n > cap_) {
    cap_ = n;
    buf_.reset(new char[cap_]);
  }
}

void EventWriter::append(std::string_view lines) {
  // Lines already buffered are older and have to reach the file and the feed first.
  flush();
  if (file_ && !lines.empty()) {
    file_->write(lines);
    if (feed_) feed_->take(lines);
  }
}

void EventWriter::flush() {
  if (file_ && len_ != 0) {
    file_->write(std::string_view(buf_.get(), len_));
    if (feed_) feed_->take(std::string_view(buf_.get(), len_));
  }
  // Reached without a file too: what was buffered is then dropped.
  len_ = 0;
}

void EventWriter::close() {
  if (!file_) return;
  flush();
  file_->close();
  file_.reset();
}

}  // namespace vortalux
