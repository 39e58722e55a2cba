// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// Ownership as the toolkit has it: a component owns the components created with it as
// owner, keeps them in creation order and destroys them when it is destroyed.
// Classes that are also QObjects call destroyComponents() at the start of their own
// destructor, so owned components go while the owner is still whole.
class TComponent {
public:
    explicit TComponent(TComponent *owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *owner() const { return owner_; }
    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    int componentCount() const { return static_cast<int>(components_.size()); }
    TComponent *component(int index) const { return components_.at(static_cast<size_t>(index)); }
    TComponent *findComponent(const QString &name) const;

    // The toolkit's class name ("TDBGrid", "TDBGridInplaceEdit", ...).
    virtual QString className() const { return QStringLiteral("TComponent"); }

protected:
    void destroyComponents();

private:
    void insertComponent(TComponent *component);
    void removeComponent(TComponent *component);

    TComponent *owner_ = nullptr;
    QString name_;
    int tag_ = 0;
    std::vector<TComponent *> components_;
};

#define DURF_CLASS_NAME(Name) \
    QString className() const override { return QStringLiteral(#Name); }
