/*
 * Wraps a Win32 list box. Each method asserts that the handle is a live window, sends one or two
 * list-box messages and converts the result, turning LB_ERR into an empty or -1 value. Texts cross
 * between UTF-8 and the control's wide strings through WidenName and NarrowName. The selection
 * queries fall back to LB_GETCURSEL when the list selects one item at most.
 */
#include "platform/list_box.h"

#include <cassert>

#include "platform/text.h"

namespace platform {

ListBox::ListBox(Control& parent, DWORD style) : Control(&parent) {
  // LBS_NOTIFY is always added, whatever style the owner passes, because without it no
  // LBN_SELCHANGE reaches OnCommand and OnSelChange never fires.
  CreateHandle(L"LISTBOX", WS_VISIBLE | LBS_NOTIFY | style, 0, {0, 0, 100, 100});
}

bool ListBox::OnCommand(WORD code) {
  // Other notification codes are reported as not handled.
  if (code != LBN_SELCHANGE) return false;
  if (OnSelChange) OnSelChange();
  return true;
}

int ListBox::Count() const {
  assert(IsWindow(Handle()));
  return static_cast<int>(Send(LB_GETCOUNT));
}

void ListBox::Clear() {
  assert(IsWindow(Handle()));
  Send(LB_RESETCONTENT);
}

std::string ListBox::Item(int index) const {
  assert(IsWindow(Handle()));
  const LRESULT length = Send(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length == LB_ERR) return {};
  // The buffer has one more character for the terminating null that LB_GETTEXT writes: a length of
  // 5 gives 6 characters, got is 5, and the resize drops the null.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = Send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  if (got == LB_ERR) return {};
  text.resize(static_cast<size_t>(got));
  return NarrowName(text);
}

void ListBox::Insert(int index, std::string_view utf8) {
  assert(IsWindow(Handle()));
  const std::wstring text = WidenName(utf8);
  Send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

void ListBox::Delete(int index) {
  assert(IsWindow(Handle()));
  Send(LB_DELETESTRING, static_cast<WPARAM>(index));
}

int ListBox::SelState(int index) const {
  assert(IsWindow(Handle()));
  return static_cast<int>(Send(LB_GETSEL, static_cast<WPARAM>(index)));
}

int ListBox::SelectedCount() const {
  assert(IsWindow(Handle()));
  const LRESULT count = Send(LB_GETSELCOUNT);
  if (count != LB_ERR) return static_cast<int>(count);
  // LB_GETSELCOUNT answers LB_ERR for such a list, so the current selection gives 0 or 1.
  return Send(LB_GETCURSEL) == LB_ERR ? 0 : 1;  // a list that selects one item at most
}

std::vector<int> ListBox::SelectedIndices() const {
  assert(IsWindow(Handle()));
  const LRESULT count = Send(LB_GETSELCOUNT);
  if (count == LB_ERR) {  // a list that selects one item at most
    const LRESULT index = Send(LB_GETCURSEL);
    return index == LB_ERR ? std::vector<int>{} : std::vector<int>{static_cast<int>(index)};
  }
  std::vector<int> indices(static_cast<size_t>(count));
  if (count > 0) {
    const LRESULT got = Send(LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(indices.data()));
    // Keeps only as many indices as were actually copied, or none on LB_ERR.
    indices.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
  }
  return indices;
}

int ListBox::CaretIndex() const {
  assert(IsWindow(Handle()));
  const LRESULT index = Send(LB_GETCARETINDEX);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void ListBox::SetCurSel(int index) {
  assert(IsWindow(Handle()));
  Send(LB_SETCURSEL, static_cast<WPARAM>(index));
}

}  // namespace platform
