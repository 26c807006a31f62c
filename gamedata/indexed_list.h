// The singly linked list with index access that the data store keeps its
// sections, entries, list values and tokens in. A cached cursor remembers the
// last node reached, so visiting the items in increasing index order costs
// one step each; going back restarts from the head. Items never move, so a
// pointer to one stays good until it is removed or the list is cleared.
#pragma once

#include "platform/types.h"

#include <new>
#include <utility>

template <typename T>
class IndexedList {
    struct Node {
        T item;
        Node* next;
    };

public:
    IndexedList() = default;
    // A deep copy; an allocation failure ends the copy at the failing item.
    IndexedList(const IndexedList& other) { appendAll(other); }
    IndexedList(IndexedList&& other) noexcept { take(other); }
    IndexedList& operator=(const IndexedList& other)
    {
        if (this != &other) {
            Clear();
            appendAll(other);
        }
        return *this;
    }
    IndexedList& operator=(IndexedList&& other) noexcept
    {
        if (this != &other) {
            Clear();
            take(other);
        }
        return *this;
    }
    ~IndexedList() { Clear(); }

    // Appends a copy behind the tail and leaves the cursor on it. Returns the
    // new item's index, or -1 (the list unchanged) when it could not be made.
    template <typename U>
    i32 Append(U&& item)
    {
        Node* node;
        try {
            node = new Node{T(std::forward<U>(item)), nullptr};
        } catch (const std::bad_alloc&) {
            return -1;
        }
        if (tail_)
            tail_->next = node;
        else
            head_ = node;
        tail_ = node;
        cursor_ = node;
        cursorIndex_ = count_;
        return count_++;
    }

    // The item at the index, or null outside 0 to Count() - 1.
    T* GetAt(i32 index) const
    {
        Node* node = nodeAt(index);
        return node ? &node->item : nullptr;
    }

    // Unlinks and destroys the item at the index; nothing outside the range.
    // Afterwards the cursor is on the node before it (the new head for 0).
    void RemoveAt(i32 index)
    {
        if (index < 0 || index >= count_)
            return;
        Node* removed;
        if (index == 0) {
            removed = head_;
            head_ = removed->next;
            if (!head_)
                tail_ = nullptr;
            cursor_ = head_;
            cursorIndex_ = 0;
        } else {
            Node* before = nodeAt(index - 1);
            removed = before->next;
            before->next = removed->next;
            if (tail_ == removed)
                tail_ = before;
        }
        delete removed;
        --count_;
    }

    void Clear()
    {
        for (Node* node = head_; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        head_ = tail_ = cursor_ = nullptr;
        count_ = cursorIndex_ = 0;
    }

    i32 Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    i32 CursorIndex() const { return cursorIndex_; }

    // Walking in order, without moving the cursor.
    template <typename Item, typename NodePtr>
    class Iterator {
    public:
        explicit Iterator(NodePtr node) : node_(node) {}
        Item& operator*() const { return node_->item; }
        Item* operator->() const { return &node_->item; }
        Iterator& operator++()
        {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        NodePtr node_;
    };
    using iterator = Iterator<T, Node*>;
    using const_iterator = Iterator<const T, const Node*>;
    iterator begin() { return iterator(head_); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(nullptr); }

    bool operator==(const IndexedList& other) const
    {
        if (count_ != other.count_)
            return false;
        for (const Node *a = head_, *b = other.head_; a; a = a->next, b = b->next)
            if (!(a->item == b->item))
                return false;
        return true;
    }

private:
    Node* nodeAt(i32 index) const
    {
        if (index < 0 || index >= count_)
            return nullptr;
        if (!cursor_ || cursorIndex_ > index) {
            cursor_ = head_;
            cursorIndex_ = 0;
        }
        while (cursorIndex_ < index) {
            cursor_ = cursor_->next;
            ++cursorIndex_;
        }
        return cursor_;
    }

    void appendAll(const IndexedList& other)
    {
        for (const T& item : other)
            if (Append(item) < 0)
                break;
    }

    void take(IndexedList& other)
    {
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        cursor_ = std::exchange(other.cursor_, nullptr);
        count_ = std::exchange(other.count_, 0);
        cursorIndex_ = std::exchange(other.cursorIndex_, 0);
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    mutable Node* cursor_ = nullptr;
    i32 count_ = 0;
    mutable i32 cursorIndex_ = 0;
};
