// Every callback of one module, linked in natively, with what the fuzzer
// gives: each gauge callback with any service id and parameter text (in a
// buffer of exactly its length), each value callback with any doubles in its
// bindings (a string callback writing into exactly 32 bytes), each mouse
// function with any point and flags. The host's service table is in place, so
// the events and window toggles the module asks for go through it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gauges.h"
#include "module.h"
#include "module/element_tree.h"
#include "module/services.h"

namespace {

constexpr size_t kTextBuffer = 32;  // what the host hands every string element

std::vector<GAUGEHDR*> gauges() {
    std::vector<GAUGEHDR*> out;
    for (int i = 0; i < 1024 && gauge_table[i]; ++i) out.push_back(gauge_table[i]);
    return out;
}

void elements_below(ELEMENT_HEADER* e, std::vector<ELEMENT_HEADER*>* out) {
    gh::for_each_element(e, [out](PELEMENT_HEADER element, int) { out->push_back(element); });
}

double any_double(FuzzedDataProvider& in) {
    // Any bit pattern: NaNs, infinities, denormals and the extremes too.
    uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void call_value_callback(ELEMENT_HEADER* e, FuzzedDataProvider& in) {
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE: {
            auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
            n->source_var.var_value.n = any_double(in);
            if (n->update_cb) n->update_cb(n);
            break;
        }
        case ELEMENT_TYPE_ICON: {
            auto* icon = reinterpret_cast<ELEMENT_ICON*>(e);
            icon->source_var.var_value.n = any_double(in);
            if (icon->update_cb) icon->update_cb(icon);
            break;
        }
        case ELEMENT_TYPE_SLIDER: {
            auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
            s->source_var_x.var_value.n = any_double(in);
            s->source_var_y.var_value.n = any_double(in);
            if (s->update_x_cb) s->update_x_cb(s);
            if (s->update_y_cb) s->update_y_cb(s);
            break;
        }
        case ELEMENT_TYPE_STRING: {
            auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
            for (MODULE_VAR& var : s->source_var) var.var_value.n = any_double(in);
            // Exactly the host's 32 bytes on the heap: a write past them is caught.
            std::unique_ptr<char[]> buffer(new char[kTextBuffer]());
            s->text_buffer = buffer.get();
            if (s->update_cb) s->update_cb(s);
            s->text_buffer = nullptr;
            if (!std::memchr(buffer.get(), 0, kTextBuffer)) std::abort();  // the text must end within the buffer
            break;
        }
        default:
            break;
    }
}

void call_mouse_functions(GAUGEHDR* gauge, FuzzedDataProvider& in) {
    if (!gauge->mouse_rect) return;
    for (int i = 0; i < 512 && gauge->mouse_rect[i].rect_type != MOUSE_RECT_EOL; ++i) {
        MOUSERECT& rect = gauge->mouse_rect[i];
        if (rect.rect_type != MOUSE_RECT_CHILD || !rect.mouse_function || !in.ConsumeBool()) continue;
        MOUSECALLBACK cb{};
        cb.relative_point = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
        cb.user_data = gauge;
        cb.mouse = &rect;
        cb.screen_point = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
        rect.mouse_function(reinterpret_cast<PPIXPOINT>(&cb), in.ConsumeIntegral<uint32_t>());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bound = [] {
        ImportTable.PANELSentry.fnptr = gh::service_table();
        module_init();
        return true;
    }();
    (void)bound;
    FuzzedDataProvider in(data, size);
    const std::vector<GAUGEHDR*> all = gauges();
    while (in.remaining_bytes() > 0) {
        GAUGEHDR* gauge = all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
            case 0: {
                // The parameter text in a buffer of exactly its length and NUL.
                std::string text = in.ConsumeRandomLengthString(300);
                std::unique_ptr<char[]> parameter(new char[text.size() + 1]);
                std::memcpy(parameter.get(), text.c_str(), text.size() + 1);
                gauge->parameters = in.ConsumeBool() ? parameter.get() : nullptr;
                if (gauge->gauge_callback)
                    gauge->gauge_callback(gauge, in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<uint32_t>());
                gauge->parameters = nullptr;
                break;
            }
            case 1: {
                std::vector<ELEMENT_HEADER*> elements;
                if (gauge->elements_list) elements_below(gauge->elements_list[0], &elements);
                for (ELEMENT_HEADER* e : elements) call_value_callback(e, in);
                break;
            }
            default:
                call_mouse_functions(gauge, in);
                break;
        }
    }
    gh::clear_service_calls();
    return 0;
}
