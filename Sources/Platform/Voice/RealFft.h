#pragma once

#include <complex>
#include <vector>

typedef struct fftwf_plan_s *fftwf_plan;

// Magnitude-squared spectrum of real frames of one length, over one FFTW plan.
class RealFft {
public:
    // Throws DiarizationError when FFTW cannot make a plan.
    explicit RealFft(int length);
    ~RealFft();

    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    int length() const { return m_length; }
    int bins() const { return m_length / 2 + 1; }
    // Aligned buffers for one thread's transforms.
    class Buffers {
    public:
        explicit Buffers(const RealFft &fft);
        ~Buffers();
        Buffers(const Buffers &) = delete;
        Buffers &operator=(const Buffers &) = delete;

    private:
        friend class RealFft;
        float *in;
        float (*out)[2];
    };

    // `frame` holds length() samples; `power` receives bins() values.
    void powerSpectrum(const float *frame, float *power, Buffers &buffers) const;

private:
    int m_length;
    fftwf_plan m_plan = nullptr;
};
