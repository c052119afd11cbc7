/*
 * Wraps one single-precision FFTW real-to-complex plan. The plan is made on scratch arrays that
 * are freed at once. powerSpectrum runs it on the caller's Buffers through FFTW's new-array
 * execute call. Planning and destroying the plan both hold the shared planner lock.
 */
#include "Platform/Voice/RealFft.h"

#include "Platform/Audio/FftwPlannerLock.h"
#include "Platform/Voice/DiarizationError.h"

#include <fftw3.h>

#include <cstring>

RealFft::RealFft(int length) : m_length(length)
{
    QMutexLocker locker(&fftwPlannerLock());
    float *in = fftwf_alloc_real(length);
    fftwf_complex *out = fftwf_alloc_complex(length / 2 + 1);
    // If either allocation fails, no plan is made and the constructor throws.
    if (in && out)
        m_plan = fftwf_plan_dft_r2c_1d(length, in, out, FFTW_ESTIMATE);
    fftwf_free(in);
    fftwf_free(out);
    if (!m_plan)
        throw DiarizationError(QStringLiteral("无法准备频谱分析"));
}

RealFft::~RealFft()
{
    QMutexLocker locker(&fftwPlannerLock());
    fftwf_destroy_plan(m_plan);
}

RealFft::Buffers::Buffers(const RealFft &fft) : in(fftwf_alloc_real(fft.length())), out(fftwf_alloc_complex(fft.bins()))
{
    if (!in || !out) {
        fftwf_free(in);
        fftwf_free(out);
        throw DiarizationError(QStringLiteral("内存不足，无法分析频谱"));
    }
}

RealFft::Buffers::~Buffers()
{
    fftwf_free(in);
    fftwf_free(out);
}

void RealFft::powerSpectrum(const float *frame, float *power, Buffers &buffers) const
{
    std::memcpy(buffers.in, frame, sizeof(float) * static_cast<size_t>(m_length));
    fftwf_execute_dft_r2c(m_plan, buffers.in, buffers.out);
    // Squared magnitude of bins 0 to length/2: 257 values for a length of 512.
    for (int k = 0; k < bins(); ++k)
        power[k] = buffers.out[k][0] * buffers.out[k][0] + buffers.out[k][1] * buffers.out[k][1];
}
