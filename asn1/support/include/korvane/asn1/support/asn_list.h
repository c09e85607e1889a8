// AsnList<T>: the SEQUENCE OF (and SET OF) value of the generated classes.
//
// A doubly linked list that owns its elements: each node holds a T followed by the next and
// the previous node. Copies are deep; the source of a copy is never changed.
//
// Thread rules: a list is a plain value, used by one thread at a time.
#pragma once

#include <cstdint>

#include "korvane/asn1/support/codegen.h"

namespace korvane::asn1 {

template <typename T>
class AsnList : public AsnType {
 public:
  AsnList() = default;
  AsnList(const AsnList& other) : AsnType(other) { *this = other; }
  AsnList& operator=(const AsnList& other) {
    if (this == &other) return *this;
    Clear();
    for (const Node* n = other.first_; n; n = n->next) AppendCopy(&n->value);
    return *this;
  }
  ~AsnList() override { Clear(); }

  std::int32_t Count() const { return count_; }
  // Element i counted from 0; null when there is none.
  T* operator[](std::int32_t i) { return At(i); }
  const T* operator[](std::int32_t i) const { return const_cast<AsnList*>(this)->At(i); }
  // A new default-constructed element at the end.
  T* Append() {
    Node* n = new Node;
    n->prev = last_;
    (last_ ? last_->next : first_) = n;
    last_ = n;
    ++count_;
    return &n->value;
  }
  // Append, then assign the new element from *from.
  T* AppendCopy(const T* from) {
    T* e = Append();
    if (from) *e = *from;
    return e;
  }
  // Unlinks and destroys element i and returns 0; without element i returns Count().
  std::int32_t RemoveAt(std::int32_t i) {
    Node* n = NodeAt(i);
    if (!n) return count_;
    (n->prev ? n->prev->next : first_) = n->next;
    (n->next ? n->next->prev : last_) = n->prev;
    delete n;
    --count_;
    return 0;
  }
  void Clear() {
    while (first_) {
      Node* next = first_->next;
      delete first_;
      first_ = next;
    }
    last_ = nullptr;
    count_ = 0;
  }

  // Elements from the last to the first, each complete with its tag.
  AsnLen BEncContent(AsnBuf& buf) const {
    AsnLen n = 0;
    for (const Node* e = last_; e; e = e->prev) n += e->value.BEnc(buf);
    return n;
  }
  AsnLen BEnc(AsnBuf& buf) const { return EncodeTagged(buf, BEncContent(buf), 0x30000000u); }
  void BDecContent(AsnBuf& buf, AsnTag /*tag*/, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure) {
    Clear();
    AsnLen count = 0;
    while (length == IndefiniteLength || count < length) {
      AsnTag tag = BDecTag(buf, count, failure);
      if (length == IndefiniteLength && tag == 0) {
        ReadEocSecondOctet(buf, count);
        break;
      }
      AsnLen elementLength = BDecLen(buf, count, failure);
      Append()->BDecContent(buf, tag, elementLength, count, failure);
    }
    bytesDecoded += count;
  }
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
    AsnTag tag = BDecTag(buf, bytesDecoded, failure);
    if (tag != 0x30000000u) failure.Raise(kSequenceOfBadTag);
    AsnLen length = BDecLen(buf, bytesDecoded, failure);
    BDecContent(buf, tag, length, bytesDecoded, failure);
  }
  void Print(obgstream& os) const override {
    PrintListOpen(os);
    for (const Node* e = first_; e; e = e->next) {
      os << EndLine << Indent << e->value;
      if (e->next) os << ", ";
    }
    PrintListClose(os);
  }

  // Range-for over the elements, first to last.
  class iterator;
  class const_iterator;

 private:
  struct Node {
    T value;
    Node* next = nullptr;
    Node* prev = nullptr;
  };
  Node* NodeAt(std::int32_t i) const {
    if (i < 0 || i >= count_) return nullptr;
    Node* n = first_;
    while (i-- > 0) n = n->next;
    return n;
  }
  T* At(std::int32_t i) {
    Node* n = NodeAt(i);
    return n ? &n->value : nullptr;
  }

  std::int32_t count_ = 0;
  Node* first_ = nullptr;
  Node* last_ = nullptr;

 public:
  class iterator {
   public:
    explicit iterator(Node* n) : n_(n) {}
    T& operator*() const { return n_->value; }
    T* operator->() const { return &n_->value; }
    iterator& operator++() {
      n_ = n_->next;
      return *this;
    }
    bool operator!=(const iterator& o) const { return n_ != o.n_; }

   private:
    Node* n_;
  };
  class const_iterator {
   public:
    explicit const_iterator(const Node* n) : n_(n) {}
    const T& operator*() const { return n_->value; }
    const T* operator->() const { return &n_->value; }
    const_iterator& operator++() {
      n_ = n_->next;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return n_ != o.n_; }

   private:
    const Node* n_;
  };
  iterator begin() { return iterator(first_); }
  iterator end() { return iterator(nullptr); }
  const_iterator begin() const { return const_iterator(first_); }
  const_iterator end() const { return const_iterator(nullptr); }
};

}  // namespace korvane::asn1
