// A framework flash control whose answers a test scripts: every value it
// holds can be set directly, any operation can be made to fail with a chosen
// result code, and it counts its calls and references.
#pragma once
#include <array>
#include <map>
#include <string>

#include "calvex_api/FlashControl.h"
#include "oswin/ComObject.h"

namespace flashtest {

class ScriptedFlashControl : public plat::ComObject<ScriptedFlashControl, IFlashControl> {
public:
    using Record = std::array<double, 5>;

    int maxIterations = 0;
    double absoluteTolerance = 0.0;
    double relativeTolerance = 0.0;
    double trivialTolerance = 0.0;
    int maxPhases = 0;
    int stabilityMethod = 0;
    std::map<int, Record> records;  // by property id; a missing id fails
    // Operation name -> the result code it returns instead of succeeding.
    std::map<std::string, HRESULT> failures;
    std::map<std::string, int> calls;

    ULONG Refs() const { return m_refs; }

    HRESULT get_MaximumNumberOfIterations(int* n) override {
        return Get("get_MaximumNumberOfIterations", maxIterations, n);
    }
    HRESULT put_MaximumNumberOfIterations(int n) override {
        return Put("put_MaximumNumberOfIterations", maxIterations, n);
    }
    HRESULT get_AbsoluteTolerance(double* v) override {
        return Get("get_AbsoluteTolerance", absoluteTolerance, v);
    }
    HRESULT put_AbsoluteTolerance(double v) override {
        return Put("put_AbsoluteTolerance", absoluteTolerance, v);
    }
    HRESULT get_RelativeTolerance(double* v) override {
        return Get("get_RelativeTolerance", relativeTolerance, v);
    }
    HRESULT put_RelativeTolerance(double v) override {
        return Put("put_RelativeTolerance", relativeTolerance, v);
    }
    HRESULT get_TrivialSolutionTolerance(double* v) override {
        return Get("get_TrivialSolutionTolerance", trivialTolerance, v);
    }
    HRESULT put_TrivialSolutionTolerance(double v) override {
        return Put("put_TrivialSolutionTolerance", trivialTolerance, v);
    }
    HRESULT get_MaximumNumberOfEquilibriumPhases(int* n) override {
        return Get("get_MaximumNumberOfEquilibriumPhases", maxPhases, n);
    }
    HRESULT put_MaximumNumberOfEquilibriumPhases(int n) override {
        return Put("put_MaximumNumberOfEquilibriumPhases", maxPhases, n);
    }
    HRESULT GetVariable(int id, double* a, double* b, double* c, double* d, double* e) override {
        if (HRESULT hr = Called("GetVariable"); hr != S_OK) return hr;
        auto it = records.find(id);
        if (it == records.end()) return E_INVALIDARG;
        *a = it->second[0];
        *b = it->second[1];
        *c = it->second[2];
        *d = it->second[3];
        *e = it->second[4];
        return S_OK;
    }
    HRESULT PutVariable(int id, double a, double b, double c, double d, double e) override {
        if (HRESULT hr = Called("PutVariable"); hr != S_OK) return hr;
        auto it = records.find(id);
        if (it == records.end()) return E_INVALIDARG;
        it->second = {a, b, c, d, e};
        return S_OK;
    }
    HRESULT get_StabilityTestMethod(int* m) override {
        return Get("get_StabilityTestMethod", stabilityMethod, m);
    }
    HRESULT put_StabilityTestMethod(int m) override {
        return Put("put_StabilityTestMethod", stabilityMethod, m);
    }

private:
    HRESULT Called(const std::string& op) {
        ++calls[op];
        auto it = failures.find(op);
        return it == failures.end() ? S_OK : it->second;
    }
    template <class T>
    HRESULT Get(const std::string& op, T value, T* out) {
        if (HRESULT hr = Called(op); hr != S_OK) return hr;
        *out = value;
        return S_OK;
    }
    template <class T>
    HRESULT Put(const std::string& op, T& slot, T value) {
        if (HRESULT hr = Called(op); hr != S_OK) return hr;
        slot = value;
        return S_OK;
    }
};

}  // namespace flashtest
